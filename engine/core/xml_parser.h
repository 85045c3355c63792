// The tokenizer and the four-state parser behind XmlDocument::Load.
#pragma once

#include <cstddef>
#include <cstdint>

class XmlArena;
class XmlNode;

// Parses size bytes into a new root node (unnamed and empty for empty input). On a parse
// error the message is written to standard output and null is returned. Input that ends
// in the middle of anything succeeds with what was read up to there.
XmlNode* ParseXml(const uint8_t* data, size_t size);

// The parse in place, for the loaders that read their bytes straight into a document's
// memory: a new arena with room for a text of text_size bytes, and the place in it where
// the text goes (with the bytes the parser needs around it).
XmlArena* NewXmlArena(size_t text_size);
char* XmlInputBuffer(XmlArena* arena, size_t text_size);
// Parses the size bytes at text (from XmlInputBuffer; the texts of the tree are cut out of
// it) into root, which holds that arena. False on a parse error, with the message written;
// what was built then stays below root.
bool ParseXmlText(char* text, size_t size, XmlNode& root);
