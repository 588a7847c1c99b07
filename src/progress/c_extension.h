#pragma once

#include <string>
#include <string_view>

namespace orbrail {

class Node;
class TextRenderer;

// Text-setting helpers of the labels.
namespace CExtension {

// Sets the text of the node's text component; does nothing when the node is null or has none.
void SetText(Node* node, std::string_view value);
void SetText(TextRenderer& text, std::string_view value);
// `preFix` followed by the minutes and seconds of `time` seconds, as "mm:ss".
void SetTimeText(TextRenderer& text, const std::string& preFix, int time);

}  // namespace CExtension
}  // namespace orbrail
