// HTML text: the characters that would be read as markup, written as references.
#pragma once

#include <string>
#include <string_view>

namespace text {

// & < > " as character references; every other byte as it is.
std::string escapeHtml(std::string_view text);

}  // namespace text
