#pragma once
// SHA-1, for name-based identifiers only (not for anything that must resist an attacker).

#include <array>
#include <cstdint>
#include <string_view>

namespace vantrel::authoring {

using Sha1Digest = std::array<std::uint8_t, 20>;

class Sha1 {
 public:
  Sha1() noexcept;
  void Update(std::string_view bytes) noexcept;
  Sha1Digest Finish() noexcept;

 private:
  void Block(const std::uint8_t* block) noexcept;

  std::array<std::uint32_t, 5> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t totalBytes_ = 0;
};

Sha1Digest Sha1Of(std::string_view bytes) noexcept;

}  // namespace vantrel::authoring
