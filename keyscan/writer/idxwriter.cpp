/*
 * Builds an index file from keys, records and deduplicated bodies. nodeFor grows a byte trie, with
 * sibling lists and, for nodes with many children, a 256-entry table in wideChildren_. Records
 * hang in per-node lists and point at bodies, which addBody stores once each in bodies_ as a
 * 4-byte length plus text. buildTrie first sums each node's size to fix every offset, then writes
 * header lines and the nodes in nodeOrder. Record offsets are rebased past the nodes, so the
 * bodies must follow the trie directly, as build and writeFile both do.
 */
#include "keyscan/writer/idxwriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "platform/replacefile.h"

namespace idxw {
namespace {

// Little-endian whatever the host's byte order.
void put32(std::string& out, uint32_t v) {
  char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
  out.append(b, 4);
}

void put16(std::string& out, uint16_t v) {
  char b[2] = {char(v & 0xFF), char(v >> 8)};
  out.append(b, 2);
}

// Assembles the bytes as they lie in memory low byte first, undoing put32 on any host.
uint32_t le32(uint32_t raw) {
  const auto* b = reinterpret_cast<const uint8_t*>(&raw);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Retries after EINTR and resumes after partial writes; false on any other error, errno left as
// write set it.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool validKey(std::string_view key) {
  return !key.empty() && key.size() <= kMaxKeyLength && key.find('\0') == std::string_view::npos;
}

}  // namespace

// Lines are kept in call order; a repeated name gives a second line.
void IndexWriter::addHeader(std::string_view name, std::string_view value) {
  header_.emplace_back(std::string(name), std::string(value));
}

// A body is stored as a 4-byte length then its text; comparing lengths first means the text is
// only read when that many bytes exist.
bool IndexWriter::sameBody(BodyId id, std::string_view text) const {
  const uint32_t off = bodyOffsets_[id];
  uint32_t len;
  std::memcpy(&len, bodies_.read(off, 4).data(),
              4);  // written little-endian, read back the same way
  return le32(len) == text.size() && bodies_.read(off + 4, text.size()) == text;
}

// Slot id 0 marks an empty slot; entries are reinserted by their stored hash, so no body text is
// reread. The mask needs a power-of-two size, which doubling keeps.
void IndexWriter::growBodySlots() {
  std::vector<BodySlot> old(bodySlots_.size() * 2);
  old.swap(bodySlots_);
  const size_t mask = bodySlots_.size() - 1;
  for (const BodySlot& s : old) {
    if (s.id == 0) continue;
    size_t i = s.hash & mask;
    while (bodySlots_[i].id != 0) i = (i + 1) & mask;
    bodySlots_[i] = s;
  }
}

// Open addressing with linear probing; slots hold id + 1 so 0 can mean empty. Equal text returns
// the earlier id. Growth keeps the load at most half, so a probe always reaches an empty slot:
// with 16 slots the ninth body doubles the table to 32.
IndexWriter::BodyId IndexWriter::addBody(std::string_view text) {
  const uint64_t h = std::hash<std::string_view>()(text);
  const size_t mask = bodySlots_.size() - 1;
  size_t i = h & mask;
  for (; bodySlots_[i].id != 0; i = (i + 1) & mask) {
    if (bodySlots_[i].hash == h && sameBody(bodySlots_[i].id - 1, text)) {
      return bodySlots_[i].id - 1;
    }
  }
  const BodyId id = static_cast<BodyId>(bodyOffsets_.size());
  bodyOffsets_.push_back(static_cast<uint32_t>(bodies_.size()));
  std::string length;
  put32(length, static_cast<uint32_t>(text.size()));
  bodies_.append(length);
  bodies_.append(text);
  bodySlots_[i] = BodySlot{h, id + 1};
  if (bodyOffsets_.size() * 2 > bodySlots_.size()) growBodySlots();
  return id;
}

uint32_t IndexWriter::nodeFor(std::string_view key) {
  // Keys mostly come in order (dictionaries list their headwords sorted, and a caller
  // may sort its keys), so the walk starts where the previous key's path parts from
  // this one: nodes stay where they are once made, so that path stays valid.
  size_t depth = 0;
  // After "alpha", the key "alps" shares 3 bytes and starts at lastPath_[3]; "al" shares 2 and
  // returns lastPath_[2] with no new node.
  const size_t shared = std::min(key.size(), lastKey_.size());
  while (depth < shared && key[depth] == lastKey_[depth]) ++depth;
  uint32_t cur = lastPath_[depth];
  for (; depth < key.size(); ++depth) {
    const uint8_t ch = static_cast<uint8_t>(key[depth]);
    std::vector<uint32_t>* wide = nullptr;
    uint32_t child;
    // Small nodes find a child by walking the sibling list; wide ones index their 256-entry table
    // by byte.
    if (nodes_[cur].childCount >= kWideNode) {
      wide = &wideChildren_[cur];
      child = (*wide)[ch];
    } else {
      child = nodes_[cur].firstChild;
      while (child != kNone && nodes_[child].ch != ch) child = nodes_[child].nextSibling;
    }
    if (child == kNone) {
      child = static_cast<uint32_t>(nodes_.size());
      Node n;
      n.ch = ch;
      nodes_.push_back(n);
      // Taken only after push_back, which may move nodes_ and leave an earlier reference dangling.
      Node& parent = nodes_[cur];
      if (parent.lastChild == kNone) {
        parent.firstChild = child;
      } else {
        nodes_[parent.lastChild].nextSibling = child;
      }
      parent.lastChild = child;
      parent.childCount++;
      if (wide) {
        (*wide)[ch] = child;
      } else if (parent.childCount == kWideNode) {
        std::vector<uint32_t>& table = wideChildren_[cur];
        table.assign(256, kNone);
        for (uint32_t c = parent.firstChild; c != kNone; c = nodes_[c].nextSibling) {
          table[nodes_[c].ch] = c;
        }
      }
    }
    cur = child;
    // Entries past the new key's length stay stale but are never read, since lastKey_ limits the
    // shared prefix.
    lastPath_[depth + 1] = cur;
  }
  lastKey_.assign(key);
  return cur;
}

bool IndexWriter::keyNode(std::string_view key, NodeId* node) {
  if (!validKey(key)) return false;
  *node = nodeFor(key);
  return true;
}

bool IndexWriter::addRecord(std::string_view key, uint16_t searchIndex, uint16_t source,
                            BodyId body) {
  // Checked before nodeFor so a rejected record adds no nodes.
  if (!validKey(key) || body >= bodyOffsets_.size()) return false;
  return addRecord(nodeFor(key), searchIndex, source, body);
}

bool IndexWriter::addRecord(NodeId n, uint16_t searchIndex, uint16_t source, BodyId body) {
  if (n >= nodes_.size() || body >= bodyOffsets_.size()) return false;
  // keyCount_ counts nodes with records, so only a node's first record adds to it.
  if (nodes_[n].recordCount == 0) keyCount_++;
  uint32_t r = static_cast<uint32_t>(records_.size());
  records_.push_back(Record{searchIndex, source, body, kNone});
  Node& node = nodes_[n];
  if (node.lastRecord == kNone) {
    node.firstRecord = r;
  } else {
    records_[node.lastRecord].next = r;
  }
  node.lastRecord = r;
  node.recordCount++;
  return true;
}

bool IndexWriter::lastRecord(NodeId n, RecordInfo* record) const {
  if (n >= nodes_.size() || nodes_[n].lastRecord == kNone) return false;
  const Record& r = records_[nodes_[n].lastRecord];
  *record = RecordInfo{r.searchIndex, r.source, r.body};
  return true;
}

bool IndexWriter::addMetadata(std::string_view name, std::string_view value, uint16_t searchIndex) {
  std::string key(kMetadataPrefix);
  key.append(name);
  return addRecord(key, searchIndex, 0, value);
}

// An explicit value, 0 included, replaces the flags buildTrie would derive from the counts.
bool IndexWriter::setFlags(std::string_view key, uint8_t flags) {
  if (!validKey(key)) return false;
  nodes_[nodeFor(key)].flags = flags;
  return true;
}

// Insertion order unless order_ is bytes; nodeOrder and the child entries both use it, so the two
// agree.
std::vector<uint32_t> IndexWriter::childrenOf(const Node& n) const {
  std::vector<uint32_t> kids;
  kids.reserve(n.childCount);
  for (uint32_t c = n.firstChild; c != kNone; c = nodes_[c].nextSibling) kids.push_back(c);
  if (order_ == ChildOrder::bytes) {
    std::sort(kids.begin(), kids.end(),
              [this](uint32_t a, uint32_t b) { return nodes_[a].ch < nodes_[b].ch; });
  }
  return kids;
}

std::string IndexWriter::build() const {
  std::string out = buildTrie();
  bodies_.appendTo(out);
  return out;
}

// In the grouped layout the root and all its children come first, in child order; their subtrees
// follow, the one under the metadata prefix's first byte before the others.
std::vector<uint32_t> IndexWriter::nodeOrder() const {
  std::vector<uint32_t> order;
  order.reserve(nodes_.size());
  // Pre-order from the given nodes: a node, then each child's subtree in child order.
  auto preorder = [&](std::vector<uint32_t> stack) {
    while (!stack.empty()) {
      uint32_t n = stack.back();
      stack.pop_back();
      order.push_back(n);
      auto kids = childrenOf(nodes_[n]);
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
  };
  if (layout_ == Layout::preorder) {
    preorder({0});
    return order;
  }
  order.push_back(0);
  std::vector<uint32_t> top = childrenOf(nodes_[0]);
  order.insert(order.end(), top.begin(), top.end());
  std::stable_partition(top.begin(), top.end(), [this](uint32_t n) {
    return nodes_[n].ch == static_cast<uint8_t>(kMetadataPrefix[0]);
  });
  for (uint32_t n : top) {
    auto kids = childrenOf(nodes_[n]);
    // Reversed so the first child is popped first.
    preorder(std::vector<uint32_t>(kids.rbegin(), kids.rend()));
  }
  return order;
}

// True when every node's records never drop in searchIndex; empty and single-record lists pass.
bool IndexWriter::recordsSorted() const {
  for (const Node& n : nodes_) {
    for (uint32_t r = n.firstRecord; r != kNone && records_[r].next != kNone;
         r = records_[r].next) {
      if (records_[records_[r].next].searchIndex < records_[r].searchIndex) return false;
    }
  }
  return true;
}

std::string IndexWriter::buildTrie() const {
  std::string out;
  for (const auto& [name, value] : header_) {
    out += keyscan::format::kHeaderLineStart;
    out += name;
    out += keyscan::format::kHeaderSeparator;
    out += value;
    out += '\n';
  }
  // The end of the nodes, filled in below once it is known.
  size_t nodesEndAt = std::string::npos;
  if (layout_ == Layout::grouped && recordsSorted()) {
    out += keyscan::format::kHeaderLineStart;
    out += keyscan::format::kSortedRecordsHeader;
    out += keyscan::format::kHeaderSeparator;
    out += "1\n";
  }
  if (layout_ == Layout::grouped) {
    out += keyscan::format::kHeaderLineStart;
    out += keyscan::format::kNodesEndHeader;
    out += keyscan::format::kHeaderSeparator;
    nodesEndAt = out.size();
    // A 10-digit placeholder, overwritten below with digits of the same width, so the node offsets
    // already computed after it stay valid.
    out += "0000000000\n";
  }

  const std::vector<uint32_t> order = nodeOrder();

  std::vector<uint32_t> offset(nodes_.size());
  uint64_t pos = out.size();
  for (uint32_t n : order) {
    offset[n] = static_cast<uint32_t>(std::min<uint64_t>(pos, UINT32_MAX));
    // These sizes must match what the writing loop emits per node, or every later offset is off.
    pos += keyscan::format::kRecordsAt + keyscan::format::kRecordSize * nodes_[n].recordCount + 1 +
           keyscan::format::kChildSize * nodes_[n].childCount;
  }
  const uint64_t bodyBase = pos;
  // The size check keeps bodyBase within 10 digits for the "%010u" below: 1234 becomes
  // "0000001234".
  if (bodyBase + bodies_.size() > INT32_MAX) throw std::length_error("index larger than 2 GiB");
  if (nodesEndAt != std::string::npos) {
    char digits[11];
    std::snprintf(digits, sizeof digits, "%010u", static_cast<unsigned>(bodyBase));
    out.replace(nodesEndAt, 10, digits, 10);
  }
  out.reserve(bodyBase);

  for (uint32_t n : order) {
    const Node& node = nodes_[n];
    uint8_t flags;
    // A negative value means no flags were set; they are then derived from the counts.
    if (node.flags >= 0) {
      flags = static_cast<uint8_t>(node.flags);
    } else {
      flags = node.recordCount  ? keyscan::format::kHasRecords
              : node.childCount ? keyscan::format::kHasChildrenOnly
                                : 0;
    }
    out += static_cast<char>(flags);
    put32(out, node.recordCount);
    for (uint32_t r = node.firstRecord; r != kNone; r = records_[r].next) {
      put16(out, records_[r].searchIndex);
      put16(out, records_[r].source);
      // Points at the body's 4-byte length, past all nodes.
      put32(out, static_cast<uint32_t>(bodyBase + bodyOffsets_[records_[r].body]));
    }
    out += static_cast<char>(node.childCount);
    for (uint32_t c : childrenOf(node)) {
      out += static_cast<char>(nodes_[c].ch);
      put32(out, offset[c]);
    }
  }
  return out;
}

// Only the trie is built in memory; bodies go out through writeTo, copying from their temporary
// file where one exists. An error is prefixed with path.
bool IndexWriter::writeFile(const std::string& path, std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string trie;
  try {
    trie = buildTrie();
  } catch (const std::exception& e) {
    return fail(path + ": " + e.what());
  }
  std::string why;
  auto write = [&](int fd) { return writeAll(fd, trie) && bodies_.writeTo(fd); };
  if (!platform::replaceFile(path, write, &why)) return fail(path + ": " + why);
  return true;
}

}  // namespace idxw
