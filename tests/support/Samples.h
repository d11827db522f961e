// Deterministic test data: the same seed gives the same bytes on every machine, so that
// pinned outputs and peer comparisons never depend on what a host has installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brevix::test {

// Uniform pseudo-random bytes: incompressible.
std::string RandomBytes(size_t n, uint32_t seed);

// Words of a small vocabulary picked with a skewed (geometric) choice.
std::string WordText(size_t n, uint32_t seed);

// Words of a small vocabulary picked uniformly: many matches of all lengths and many ties.
std::string Words(size_t n, uint32_t seed);

// Runs of random lengths (1..300) of random byte values.
std::string Runs(size_t n, uint32_t seed);

// Bytes whose values follow a geometric distribution: 'a' half the time, 'b' a quarter...
std::string Skewed(size_t n, uint32_t seed);

// Prose as people write it: a vocabulary of a few thousand words with a long tail,
// sentences, punctuation, numbers, lines wrapped at 72 columns and paragraphs. Stands
// in for documentation and licence texts.
std::string Prose(size_t n, uint32_t seed);

// Bytes shaped like a compiled program: instruction-like sequences with small
// little-endian operands, aligned zero padding, tables of rising addresses and a
// string table of identifiers. Stands in for an executable.
std::string Program(size_t n, uint32_t seed);

// The sum of the bytes as unsigned values, wrapping at 32 bits: the coders' checksum.
uint32_t ByteSum(const std::string& bytes);

}  // namespace brevix::test
