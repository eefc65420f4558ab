/*
 * Implements both readers behind one interface. The mapping reader keeps its own position in the
 * mapped bytes and translates CR itself in text mode. The stream reader leaves position, end and
 * error flags to an std::ifstream. Each read method resets lastCount_ to 0 and then sets it to
 * what it delivered. Each open calls close first, so a reader can be reopened.
 */
#include "keyscan/readers.h"

#include <sys/stat.h>

#include <cstring>

#include "modframe/errorcodes.h"
#include "modframe/errorlog.h"

namespace keyscan {
namespace {

constexpr int kCR = 13;
constexpr int kLF = 10;

// Start is tested before end, so an empty file at position 0 reports 3. With size 10: pos 0 gives
// 3, pos 4 gives 5, pos 10 or more gives 9.
uint8_t positionState(int64_t pos, int64_t size) {
  if (pos <= 0) return 3;
  if (pos >= size) return 9;
  return 5;
}

}  // namespace

// ---- TFileMappingReader --------------------------------------------------

TFileMappingReader::~TFileMappingReader() { close(); }

int TFileMappingReader::open(const char* name) {
  close();
  platform::MapError err = map_.open(name);
  // The platform's own error code is logged, and the reader stays closed with state 0.
  if (err != platform::MapError::none) {
    modframe::errorLog().record(static_cast<int32_t>(err));
    state_ = 0;
    return 0;
  }
  fileName_ = name;
  size_ = static_cast<int64_t>(map_.size());
  pos_ = 0;
  // Each successful open starts in text mode, whatever the previous file used.
  mode_ = 1;
  lastCount_ = 0;
  state_ = 3;
  return state_;
}

void TFileMappingReader::close() {
  map_.close();
  fileName_.clear();
  size_ = 0;
  pos_ = 0;
  lastCount_ = 0;
  state_ = 0;
}

void TFileMappingReader::rewind() {
  if (map_.isOpen()) pos_ = 0;
}

int TFileMappingReader::isOpen() { return map_.isOpen() ? 1 : 0; }

// Unlike getByte, text mode drops the CR and returns whatever byte follows it, and a CR as the
// last byte gives -1. readBytes and readUntil read through here, so in text mode they consume more
// bytes than they store.
int TFileMappingReader::take() {
  if (!inside()) return -1;
  int b = map_.data()[pos_++];
  if (mode_ == 1 && b == kCR) {
    if (pos_ >= size_) return -1;
    b = map_.data()[pos_++];
  }
  return b;
}

int TFileMappingReader::getByte() {
  lastCount_ = 0;
  if (!inside()) return -1;
  int b = map_.data()[pos_++];
  // With "a\r\nb" at position 1, this returns LF and leaves the position at 3. A CR as the last
  // byte still returns LF, with nothing skipped.
  if (mode_ == 1 && b == kCR) {
    // CR and the byte after it come back as one line feed.
    if (pos_ < size_) pos_++;
    b = kLF;
  }
  lastCount_ = 1;
  return b;
}

int TFileMappingReader::peekByte() {
  if (!inside()) return -1;
  return map_.data()[pos_];
}

void TFileMappingReader::readBytes(void* buffer, int n) {
  lastCount_ = 0;
  if (!inside() || n <= 0 || !buffer) return;
  auto* out = static_cast<uint8_t*>(buffer);
  // Binary mode copies straight from the mapping, cut to the bytes left before size_.
  if (mode_ == 2) {
    int64_t count = std::min<int64_t>(n, size_ - pos_);
    std::memcpy(out, map_.data() + pos_, static_cast<size_t>(count));
    pos_ += count;
    lastCount_ = static_cast<int>(count);
    return;
  }
  while (lastCount_ < n) {
    int b = take();
    if (b < 0) break;
    out[lastCount_++] = static_cast<uint8_t>(b);
  }
}

void TFileMappingReader::readUntil(char* buffer, int n, int delimiter) {
  lastCount_ = 0;
  if (!buffer || n <= 0) return;
  buffer[0] = 0;
  if (!inside()) return;
  while (lastCount_ < n - 1) {
    int b = take();
    // Only the low byte of delimiter is compared, so 0x10A matches a LF.
    if (b < 0 || b == (delimiter & 0xFF)) break;
    buffer[lastCount_++] = static_cast<char>(b);
  }
  buffer[lastCount_] = 0;
}

void TFileMappingReader::unget(int) {
  // Steps back one byte only when the last read delivered something; the byte argument is ignored.
  if (lastCount_ > 0 && map_.isOpen() && pos_ > 0) pos_--;
}

void TFileMappingReader::seek(int offset, int origin) {
  if (!map_.isOpen()) return;
  // Positions are not clamped. A seek before 0 or past size_ makes reads return -1 until another
  // seek brings the position back inside. An unknown origin changes nothing.
  switch (origin) {
    case 1:
      pos_ = offset;
      break;
    case 2:
      pos_ += offset;
      break;
    case 3:
      pos_ = size_ + offset;
      break;
    default:
      break;
  }
}

int TFileMappingReader::tell() {
  if (!map_.isOpen()) return -1;
  return static_cast<int>(pos_);
}

void TFileMappingReader::setMode(int mode) {
  if (mode == 1 || mode == 2) mode_ = mode;
}

int TFileMappingReader::atEnd() { return (!map_.isOpen() || pos_ >= size_) ? 1 : 0; }

int TFileMappingReader::updateState() {
  state_ = map_.isOpen() ? positionState(pos_, size_) : 0;
  return state_;
}

// ---- TFileStreamReader ---------------------------------------------------

TFileStreamReader::~TFileStreamReader() { close(); }

int TFileStreamReader::open(const char* name) {
  close();
  struct stat st;
  // Only an existing regular file passes, and its size comes from stat, not from the stream.
  if (!name || stat(name, &st) != 0 || !S_ISREG(st.st_mode)) {
    modframe::errorLog().record(modframe::kErrStreamOpen);
    return 0;
  }
  auto in = std::make_unique<std::ifstream>(name, std::ios::in);
  if (!in->good()) {
    modframe::errorLog().record(modframe::kErrStreamOpen);
    return 0;
  }
  in_ = std::move(in);
  fileName_ = name;
  size_ = st.st_size;
  position_ = 0;
  lastCount_ = 0;
  return updateState();
}

void TFileStreamReader::close() {
  in_.reset();
  fileName_.clear();
  size_ = 0;
  position_ = 0;
  lastCount_ = 0;
  state_ = 0;
}

void TFileStreamReader::rewind() {
  if (!in_) return;
  // seekg does nothing on a stream left failed by a read past the end, so the flags are cleared
  // first.
  in_->clear();
  in_->seekg(0, std::ios::beg);
}

int TFileStreamReader::isOpen() { return good() ? 1 : 0; }

void TFileStreamReader::clearState() {
  if (in_) in_->clear();
}

int TFileStreamReader::getByte() {
  lastCount_ = 0;
  if (!good()) return -1;
  int b = in_->get();
  if (b == std::char_traits<char>::eof()) return -1;
  lastCount_ = 1;
  return b & 0xFF;
}

int TFileStreamReader::peekByte() {
  if (!good()) return -1;
  int b = in_->peek();
  return b == std::char_traits<char>::eof() ? -1 : (b & 0xFF);
}

void TFileStreamReader::readBytes(void* buffer, int n) {
  lastCount_ = 0;
  if (!good() || n <= 0 || !buffer) return;
  in_->read(static_cast<char*>(buffer), n);
  // A short read delivers gcount bytes and sets eof and fail, so later reads get nothing until
  // clearState, rewind or seek.
  lastCount_ = static_cast<int>(in_->gcount());
}

void TFileStreamReader::readUntil(char* buffer, int n, int delimiter) {
  lastCount_ = 0;
  if (!buffer || n <= 0) return;
  buffer[0] = 0;
  if (!good()) return;
  // The delimiter is extracted when found; when n-1 bytes fill the buffer first, the
  // next byte stays unread.
  while (lastCount_ < n - 1) {
    int b = in_->get();
    if (b == std::char_traits<char>::eof()) break;
    if ((b & 0xFF) == (delimiter & 0xFF)) break;
    buffer[lastCount_++] = static_cast<char>(b);
  }
  buffer[lastCount_] = 0;
}

void TFileStreamReader::unget(int) {
  if (good()) in_->unget();
}

void TFileStreamReader::seek(int offset, int origin) {
  if (!in_) return;
  // A read past the end leaves the stream failed; a seek makes it usable again.
  in_->clear();
  switch (origin) {
    case 1:
      in_->seekg(offset, std::ios::beg);
      break;
    case 2:
      in_->seekg(offset, std::ios::cur);
      break;
    case 3:
      in_->seekg(offset, std::ios::end);
      break;
    default:
      break;
  }
}

int TFileStreamReader::tell() {
  // Gives 0, not -1, when the stream is not good, such as after a read past the end.
  if (!good()) return 0;
  auto p = in_->tellg();
  return p < 0 ? 0 : static_cast<int>(p);
}

void TFileStreamReader::setMode(int mode) {
  // POSIX streams make no line-end translation; both modes read bytes as they are.
  (void)mode;
}

// eof is set only when a read tries to go past the end, so this is still 0 right after the last
// byte is read.
int TFileStreamReader::atEnd() { return (!in_ || in_->eof()) ? 1 : 0; }

int TFileStreamReader::updateState() {
  if (!good()) {
    state_ = 0;
    return 0;
  }
  auto p = in_->tellg();
  position_ = p < 0 ? 0 : static_cast<int64_t>(p);
  state_ = positionState(position_, size_);
  return state_;
}

}  // namespace keyscan
