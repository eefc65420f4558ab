// Cross-references between articles, as the card windows follow them: a link whose
// address is "vlref:" and the key it leads to (UTF-8), with every byte outside
// A-Z a-z 0-9 - . _ ~ written as %XX.
#pragma once

#include <string>
#include <string_view>

namespace idxc {

std::string referenceHref(std::string_view key);

// dictd's references, {word} in an article that plainToHtml made, as links to the
// word (line breaks inside a reference read as spaces); the braces go.
std::string linkBraces(std::string_view html);

// StarDict's references in HTML articles, links to "bword://key", turned into links of
// ours; the key's character references are read back. Other text stays as it is.
std::string linkBwords(std::string_view html);

// MDict's references, links to "entry://key" (or "entry://key#place"), turned into
// links of ours as linkBwords does; a link to "entry://#place" points within the page.
std::string linkEntries(std::string_view html);

// A DSL reference, <<key>> or [ref]key[/ref], given the raw text between its marks,
// appended as a link; the markup inside it is dropped.
void appendDslReference(std::string& out, std::string_view raw);

}  // namespace idxc
