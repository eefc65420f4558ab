// Zip archives, read member by member: the central directory at the archive's end
// (ZIP64 too) names each member and where its local header is; members are stored or
// deflated. Every offset and size is checked against the archive, every member's
// inflated bytes against the size and the CRC-32 the directory gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace idxc {

// Hands each file of the archive (folders left out) to member, in the directory's
// order: its name as written (UTF-8; names of other encodings read as windows-1252)
// and its bytes, valid during the call. Throws InputError naming file and the place
// when the archive is damaged, a member is encrypted or compressed in a way not read
// here, a size is a lie, or the members inflate to more than limit bytes in all.
void readZip(std::string_view archive, const std::string& file, uint64_t limit,
             const std::function<void(const std::string& name, std::string_view bytes)>& member);

}  // namespace idxc
