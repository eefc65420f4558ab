// Writes index files: a byte trie of keys with record lists.
//
// The file layout is keyscan/format.h. This writer puts every node after the header,
// then every body once, in the order first added. The nodes come in pre-order, or
// grouped (see Layout).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "keyscan/format.h"
#include "keyscan/writer/bodystore.h"
#include "vellum/metadata.h"

namespace idxw {

inline constexpr std::string_view kMetadataPrefix = Vellum::Metadata::kPrefix;
inline constexpr size_t kMaxKeyLength = keyscan::format::kMaxKeyLength;

enum class ChildOrder {
  bytes,      // children sorted by their byte value (unsigned)
  insertion,  // children in the order their first key was added
};

// Where the nodes go.
enum class Layout {
  preorder,  // a node, then each child's subtree in child order
  // For opening and first lookups: the root and its children together, then the
  // subtree under each child in pre-order, the one of '_' (the metadata) first; and the
  // header line format::kNodesEndHeader giving the offset where the nodes end, and
  // format::kSortedRecordsHeader when every node's records come in ascending order of
  // search index (as they were added).
  grouped,
};

class IndexWriter {
 public:
  using BodyId = uint32_t;

  explicit IndexWriter(ChildOrder order = ChildOrder::bytes, Layout layout = Layout::preorder)
      : order_(order), layout_(layout) {}

  void addHeader(std::string_view name, std::string_view value);

  // Bodies added from now on go, past the first few megabytes, to a temporary file in
  // folder instead of memory (see BodyStore); false when none can be made there.
  bool spillBodiesTo(const std::string& folder) { return bodies_.spillTo(folder); }

  // Stores a body; identical texts are stored once and get the same id. Only the
  // stored copy is kept: bodies are found again through a table of their hashes.
  BodyId addBody(std::string_view text);

  // Files a record under key. Keys must be 1 to 255 bytes without 0 bytes; false
  // (and nothing added) otherwise.
  bool addRecord(std::string_view key, uint16_t searchIndex, uint16_t source, BodyId body);
  bool addRecord(std::string_view key, uint16_t searchIndex, uint16_t source,
                 std::string_view text) {
    return addRecord(key, searchIndex, source, addBody(text));
  }

  // For a caller that files several records under one key, or first looks at what the
  // key already holds: the key's node, found once. keyNode makes the node when it is
  // missing (false, and nothing made, for a key addRecord would refuse); a node left
  // without records is written as a key without records, so give it one.
  using NodeId = uint32_t;
  bool keyNode(std::string_view key, NodeId* node);
  bool addRecord(NodeId node, uint16_t searchIndex, uint16_t source, BodyId body);
  struct RecordInfo {
    uint16_t searchIndex;
    uint16_t source;
    BodyId body;
  };
  // The record filed last under node; false when it has none.
  bool lastRecord(NodeId node, RecordInfo* record) const;

  // A metadata entry: a record of search index 0 (unless given), source 0, under
  // "_METADATA." + name.
  bool addMetadata(std::string_view name, std::string_view value, uint16_t searchIndex = 0);

  // Makes the node of key exist without records (for a prefix-only key) and
  // overrides the flags byte written for it; without an override the flags follow
  // the rule above.
  bool setFlags(std::string_view key, uint8_t flags);

  size_t keyCount() const { return keyCount_; }
  size_t recordCount() const { return records_.size(); }
  size_t bodyCount() const { return bodyOffsets_.size(); }

  // The whole file. Throws std::length_error when it would not fit in 2 GiB.
  std::string build() const;

  // Writes the file through a temporary file in the same folder renamed into place,
  // without holding a second copy of the bodies. On failure no file is left at path
  // and *error says why.
  bool writeFile(const std::string& path, std::string* error = nullptr) const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Node {
    uint32_t firstChild = kNone;
    uint32_t lastChild = kNone;
    uint32_t nextSibling = kNone;
    uint32_t firstRecord = kNone;
    uint32_t lastRecord = kNone;
    uint32_t recordCount = 0;
    uint16_t childCount = 0;
    uint8_t ch = 0;
    int16_t flags = -1;  // override, or -1
  };
  struct Record {
    uint16_t searchIndex;
    uint16_t source;
    BodyId body;
    uint32_t next;
  };

  struct BodySlot {
    uint64_t hash = 0;
    uint32_t id = 0;  // body id + 1; 0: empty
  };

  uint32_t nodeFor(std::string_view key);
  std::vector<uint32_t> childrenOf(const Node& n) const;
  bool sameBody(BodyId id, std::string_view text) const;
  void growBodySlots();
  // The header and every node; the bodies follow at the offset this leaves out.
  std::string buildTrie() const;

  std::vector<uint32_t> nodeOrder() const;
  bool recordsSorted() const;

  ChildOrder order_;
  Layout layout_;
  std::vector<std::pair<std::string, std::string>> header_;
  std::vector<Node> nodes_ = std::vector<Node>(1);  // the root
  std::vector<Record> records_;
  BodyStore bodies_;                   // length-prefixed bodies, back to back
  std::vector<uint32_t> bodyOffsets_;  // offset of each body within bodies_
  std::vector<BodySlot> bodySlots_ = std::vector<BodySlot>(1024);
  size_t keyCount_ = 0;
  // The children of the nodes with at least kWideNode of them, by byte: a step down
  // from such a node is one lookup instead of a walk along its siblings. Few nodes have
  // so many children (the top of the trie, mostly), so few tables are made.
  static constexpr uint16_t kWideNode = 16;
  std::unordered_map<uint32_t, std::vector<uint32_t>> wideChildren_;
  // The key nodeFor found last and its path: lastPath_[i] is the node of its first i
  // bytes (lastPath_[0] the root).
  std::string lastKey_;
  uint32_t lastPath_[kMaxKeyLength + 1] = {};
};

}  // namespace idxw
