// The index file format, read by Keyscan and written by the index writer.
//
// All integers little-endian, offsets absolute from the first byte:
//
//   header   zero or more lines ';' name '=' value LF
//   node     flags u8 | recordCount u32 | recordCount x (searchIndex u16, source u16,
//            bodyOffset u32) | childCount u8 | childCount x (character u8, childOffset u32)
//   body     length u32 | length bytes of text
//
// The root node follows the header; its key is empty. Nodes and bodies may lie anywhere
// after it: readers follow the offsets. Metadata are records under keys
// that start with kMetadataPrefix (vellum/metadata.h names them), in search index 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keyscan::format {

// Node flags.
inline constexpr uint8_t kHasRecords = 1;  // the node's records are to be read
// The node has children but no records, so its subtree is still enumerated.
inline constexpr uint8_t kHasChildrenOnly = 4;
inline constexpr uint8_t kVisited = kHasRecords | kHasChildrenOnly;

// Node layout.
inline constexpr uint64_t kRecordsAt = 5;   // flags u8, recordCount u32
inline constexpr uint64_t kRecordSize = 8;  // searchIndex u16, source u16, bodyOffset u32
inline constexpr uint64_t kChildSize = 5;   // character u8, childOffset u32

// Header lines.
inline constexpr char kHeaderLineStart = ';';
inline constexpr char kHeaderSeparator = '=';
// A header line whose value is the offset after the last node, when the writer put
// every node ahead of the bodies: the part every lookup walks, which a reader may ask
// the system to have ready. Ten decimal digits.
inline constexpr char kNodesEndHeader[] = "NodesEnd";
// A header line with the value "1" when every node lists its records in ascending order
// of search index: a reader may stop at the first record of a search index above those
// it reads.
inline constexpr char kSortedRecordsHeader[] = "RecordsBySearchIndex";

// The longest key a file holds.
inline constexpr size_t kMaxKeyLength = 255;

}  // namespace keyscan::format
