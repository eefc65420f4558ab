// The codes the engine libraries write to their error logs (modframe/errorlog.h).
#pragma once

#include <cstdint>

#include "platform/filemap.h"

namespace modframe {

enum ErrorCode : int32_t {
  kErrStreamOpen = 6,  // the stream reader cannot open the file
  kErrMapOpen = 7,     // the mapping reader cannot open the file
  kErrMapping = 8,     // no mapping: the file is empty, too large, or cannot be mapped
  kErrMapView = 9,     // the view of the mapping cannot be made
  kErrNotOpen = 10,    // no file behind the reader when the header is read
  kErrBadHandle = 25,  // a handle above the last one issued
  kErrNoFile = 28,     // no file under any of the names an index is looked for by
  kErrOpenIndex = 32,  // an index could not be opened
  // An index found damaged while reading it: a body claiming more than the file holds,
  // a read that would hand out more text than the file can justify, a file cut while
  // mapped. Logged once per open index, with a description naming the file and what.
  kErrDamagedIndex = 40,
};

// The mapping reader logs platform's reasons as they are.
static_assert(kErrMapOpen == static_cast<int32_t>(platform::MapError::open));
static_assert(kErrMapping == static_cast<int32_t>(platform::MapError::mapping));
static_assert(kErrMapView == static_cast<int32_t>(platform::MapError::view));

}  // namespace modframe
