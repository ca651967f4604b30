// How closely an imported filter text is kept: the response of each of the text's filters
// against the band it was snapped to, and of the text's filters together against the channel's
// planned bands, computed on the plots' 1024-point grid as the plots compute a band.
#pragma once

#include "FilterText.h"

class FilterTextResponse {
  public:
    // Fills the plan's differences in dB (per filter and for the channel) and marks it
    // measured, so its report gives them. The bands and the verdict are not changed.
    static void Measure(FilterPlan& plan);
};
