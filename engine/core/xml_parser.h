// The tokenizer and the four-state parser behind XmlDocument::Load.
#pragma once

#include <cstddef>
#include <cstdint>

class XmlNode;

// Parses size bytes into a new root node (unnamed and empty for empty input). On a parse
// error the message is written to standard output and null is returned. Input that ends
// in the middle of anything succeeds with what was read up to there.
XmlNode* ParseXml(const uint8_t* data, size_t size);
