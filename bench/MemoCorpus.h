// Memo-like values for the database benchmarks: prose-like text from a fixed vocabulary,
// with numbers and line breaks; every value is a slice of it at its own offset, of a size
// between 1 KB and 64 KB. The same count gives the same values in every run.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace brevix::bench {

struct MemoCorpus {
    std::string Text;
    std::vector<std::pair<size_t, size_t>> Values;  // offset, size
    int64_t Total = 0;
    explicit MemoCorpus(int count) {
        static const char* const words[] = {"the",   "record",  "was",      "posted",  "after",   "customer",
                                            "order", "shipped", "invoice",  "note",    "payment", "received",
                                            "with",  "thanks",  "please",   "check",   "address", "changed",
                                            "on",    "request", "delivery", "delayed", "by",      "weather",
                                            "and",   "stock",   "level",    "of",      "item",    "returned"};
        std::mt19937 rng(20);
        while (Text.size() < (1u << 20) + 65536) {
            Text += words[rng() % 30];
            const unsigned r = rng() % 16;
            Text += r == 0 ? ".\r\n" : r == 1 ? ", " + std::to_string(rng() % 10000) + " " : " ";
        }
        for (int i = 0; i < count; ++i) {
            const size_t size = 1024 + rng() % (63 * 1024 + 1);
            Values.emplace_back(rng() % (1u << 20), size);
            Total += static_cast<int64_t>(size);
        }
    }
    std::string Value(int i) const { return Text.substr(Values[i].first, Values[i].second); }
};

}  // namespace brevix::bench
