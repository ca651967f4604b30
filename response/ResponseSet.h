// The predicted responses of the six outputs and, for each input, the sum of the outputs it
// feeds: what the editor draws and the command-line tool prints. Measurements are put on the
// grid once when set; a change of the processing recomputes paths, predictions and sums.
#pragma once

#include "ElectricalPath.h"
#include "MeasuredResponse.h"
#include "MeasurementFile.h"

#include <array>
#include <optional>

class LXover;

class ResponseSet {
  public:
    static constexpr int kOutputs = 6;
    static constexpr int kInputs = 2;

    void SetMeasurement(int output, const Measurement& m);
    void ClearMeasurement(int output);
    bool HasMeasurement(int output) const;
    const Measurement* MeasurementOf(int output) const;
    // Output 0..5's measurement on the grid; nullptr without one.
    const MeasuredOnGrid* GridOf(int output) const;

    // The input whose signal an output's prediction follows: its source when that is an
    // input, Input A for a Sum bus.
    static int InputFor(const LXover& model, int output);

    // Recomputes every prediction and both sums from the model.
    void Recompute(const LXover& model);

    // The prediction of output 0..5 (empty without a measurement) for the input InputFor gave
    // at the last Recompute.
    const GridResponse& Prediction(int output) const;
    // The prediction of output 0..5 for a signal on input 0/1.
    const GridResponse& PredictionFor(int output, int input) const;
    // For input 0/1: the complex sum of the predictions of the outputs it feeds that have a
    // measurement and are not muted; empty when there is none.
    const GridResponse& Sum(int input) const;

  private:
    struct Slot {
        std::optional<Measurement> measurement;
        MeasuredOnGrid grid;
        std::array<GridResponse, kInputs> prediction{};
        int input = 0;
    };
    std::array<Slot, kOutputs> perOutput{};
    std::array<GridResponse, kInputs> sums{};
};
