// File readers: byte-oriented reading of one file with a movable position, a peek,
// delimited reads for text lines, and a text/binary switch.
//
// TFileMappingReader serves every operation from a read-only mapping of the whole
// file; TFileStreamReader reads through a buffered input stream. A read at a position
// outside the data yields nothing (-1, or no bytes); it is never an error.
//
// Modes: 1 text (the mapping reader takes CR LF as one LF), 2 binary.
// Position state: 0 not open, else 3 at the start, 5 inside the data, 9 at the end.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "platform/filemap.h"

namespace keyscan {

class TFileReader {
 public:
  virtual ~TFileReader() = default;

  virtual int open(const char* name) = 0;  // the position state (3), or 0 (error logged)
  virtual void close() = 0;
  virtual void rewind() = 0;
  virtual int isOpen() = 0;
  virtual void clearState() = 0;
  virtual int getByte() = 0;   // -1 when nothing is left
  virtual int peekByte() = 0;  // -1 when nothing is left
  virtual void readBytes(void* buffer, int n) = 0;
  // Reads up to the delimiter (consumed, not stored) or until n-1 bytes are stored;
  // always terminates the buffer.
  virtual void readUntil(char* buffer, int n, int delimiter) = 0;
  virtual void unget(int byte) = 0;
  virtual int lastCount() = 0;
  virtual void seek(int offset, int origin) = 0;  // 1 from the start, 2 from here, 3 from the end
  virtual int tell() = 0;
  virtual void setMode(int mode) = 0;
  virtual int atEnd() = 0;
  virtual int updateState() = 0;

  // The whole file in memory when the reader has it mapped (lookups then read it
  // directly), else null.
  virtual const uint8_t* view() const { return nullptr; }
  // The open file for positioned reads beside the view, or -1.
  virtual int fd() const { return -1; }
  // Number of bytes in the file; 0 when not open.
  virtual int64_t dataSize() const = 0;
  // Whether the file turned out shorter than when it was opened (cut under us): what
  // was read may hold zeros in place of its bytes. Stays so until it is closed.
  virtual bool damaged() const { return false; }

  const std::string& fileName() const { return fileName_; }

 protected:
  std::string fileName_;
};

class TTextFileReader : public TFileReader {
 public:
  int64_t dataSize() const override { return size_; }

 protected:
  int64_t size_ = 0;
  uint8_t state_ = 0;
};

class TFileMappingReader final : public TTextFileReader {
 public:
  ~TFileMappingReader() override;

  int open(const char* name) override;
  void close() override;
  void rewind() override;
  int isOpen() override;
  void clearState() override {}
  int getByte() override;
  int peekByte() override;
  void readBytes(void* buffer, int n) override;
  void readUntil(char* buffer, int n, int delimiter) override;
  void unget(int byte) override;
  int lastCount() override { return lastCount_; }
  void seek(int offset, int origin) override;
  int tell() override;
  void setMode(int mode) override;
  int atEnd() override;
  int updateState() override;

  const uint8_t* view() const override { return map_.data(); }
  int fd() const override { return map_.fd(); }
  bool damaged() const override { return map_.damaged(); }

 private:
  bool inside() const { return map_.isOpen() && pos_ >= 0 && pos_ < size_; }
  // Takes the next byte as the current mode delivers it; -1 at the end.
  int take();

  platform::FileMapping map_;
  int64_t pos_ = 0;
  int lastCount_ = 0;
  int mode_ = 1;
};

class TFileStreamReader final : public TTextFileReader {
 public:
  ~TFileStreamReader() override;

  int open(const char* name) override;
  void close() override;
  void rewind() override;
  int isOpen() override;
  void clearState() override;
  int getByte() override;
  int peekByte() override;
  void readBytes(void* buffer, int n) override;
  void readUntil(char* buffer, int n, int delimiter) override;
  void unget(int byte) override;
  int lastCount() override { return lastCount_; }
  void seek(int offset, int origin) override;
  int tell() override;
  void setMode(int mode) override;
  int atEnd() override;
  int updateState() override;

 private:
  bool good() const { return in_ && in_->good(); }

  std::unique_ptr<std::ifstream> in_;
  int lastCount_ = 0;
  int64_t position_ = 0;
};

}  // namespace keyscan
