#pragma once

#include "Feq.h"

#include <cstddef>
#include <vector>

// The sections of one plot (one channel or the global page) and their summed curve.
class Channel {
  public:
    static constexpr int MaxSections = 60;

    // n sections (clamped to 0..60), each flat with alpha and beta 0. colour is the curve
    // colour as a 0x00BBGGRR value (255 = red), as the editor passes it.
    Channel(int n, int colour);

    int SectionCount() const { return static_cast<int>(sections.size()); }
    int Colour() const { return colour; }

    // Section i, 0 <= i < SectionCount().
    FEQ& Section(int i) { return sections.at(static_cast<std::size_t>(i)); }
    const FEQ& Section(int i) const { return sections.at(static_cast<std::size_t>(i)); }
    bool HasSection(int i) const { return i >= 0 && i < SectionCount(); }

    // Summed curve = point-by-point sum of the section curves.
    const FEQ::Curve& Sum();
    const FEQ::Curve& Summed() const { return summed; }

  private:
    std::vector<FEQ> sections;
    int colour;
    FEQ::Curve summed{};
};
