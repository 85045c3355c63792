// The models that scenes publish for windows to find by name ("<scene>\<model>"). Scenes
// live in the graphics layer and the GUI finds their models here; the registry is
// allocated once and never destroyed, so a scene unloading during exit, after the GUI
// has gone, still finds it.
#pragma once

#include <map>
#include <string>

class ModelInstance;

// Name -> instance; the instances belong to the scenes that published them.
std::map<std::string, ModelInstance*>& PublishedModels();
// A later publication under the same name replaces the earlier one.
void PublishModel(const std::string& name, ModelInstance* model);
// Removes the first entry, in name order, that holds the instance.
void WithdrawModel(ModelInstance* model);
// Null when nothing is published under the name.
ModelInstance* FindPublishedModel(const std::string& name);
