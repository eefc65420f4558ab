// The MDict reader alone on one dictionary: what it hands over, its time and its peak
// memory, apart from what the compiler does with the articles.
//
// Usage: mdict_read FILE.mdx
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "tools/idxc/source.h"

namespace {

class Counter : public idxc::ArticleSink {
 public:
  size_t articles = 0, headwords = 0, resources = 0;
  uint64_t bytes = 0;
  void article(const std::vector<std::string>& h, std::string_view html) override {
    ++articles;
    headwords += h.size();
    bytes += html.size();
  }
  void resource(const std::string&, std::string_view b) override {
    ++resources;
    bytes += b.size();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mdict_read FILE.mdx\n");
    return 2;
  }
  Counter sink;
  const auto start = std::chrono::steady_clock::now();
  try {
    idxc::readMdict(argv[1], sink, {});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%zu articles, %zu headwords, %zu resources, %llu bytes: %.2f s, %ld MB peak\n",
              sink.articles, sink.headwords, sink.resources,
              static_cast<unsigned long long>(sink.bytes), seconds, ru.ru_maxrss / 1024);
  return 0;
}
