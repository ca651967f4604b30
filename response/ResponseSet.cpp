/*
 * Holds each output's measurement, its grid form and its predicted response for each input, plus
 * each input's summed response. SetMeasurement and ClearMeasurement change a slot and drop its
 * predictions, so Recompute must run after any change to the model or to a measurement. Prediction
 * picks the input an output's source selects, as of the last Recompute.
 */
#include "ResponseSet.h"

#include "Lxover.h"

#include <cstddef>
#include <vector>

namespace {
const GridResponse& none() {
    static const GridResponse empty;
    return empty;
}
bool validOutput(int o) {
    return o >= 0 && o < ResponseSet::kOutputs;
}
} // namespace

void ResponseSet::SetMeasurement(int output, const Measurement& m) {
    if (!validOutput(output)) return;
    Slot& s = perOutput[std::size_t(output)];
    s.measurement = m;
    // The grid form is computed once per measurement; the prediction stays empty until Recompute.
    s.grid = MeasuredResponse::OnGrid(m);
    s.prediction = {};
}

void ResponseSet::ClearMeasurement(int output) {
    if (!validOutput(output)) return;
    perOutput[std::size_t(output)] = Slot{};
}

bool ResponseSet::HasMeasurement(int output) const {
    return validOutput(output) && perOutput[std::size_t(output)].measurement.has_value();
}

const Measurement* ResponseSet::MeasurementOf(int output) const {
    // Points into the slot, so the pointer changes meaning once that slot is set or cleared.
    return HasMeasurement(output) ? &*perOutput[std::size_t(output)].measurement : nullptr;
}

const MeasuredOnGrid* ResponseSet::GridOf(int output) const {
    return HasMeasurement(output) ? &perOutput[std::size_t(output)].grid : nullptr;
}

int ResponseSet::InputFor(const LXover& model, int output) {
    if (!validOutput(output)) return 0;
    // A source of 1 selects Input B; any other value, a Sum bus included, is taken as Input A.
    return model.mixSource[std::size_t(output)] == 1 ? 1 : 0;
}

void ResponseSet::Recompute(const LXover& model) {
    std::array<FEQ::ComplexCurve, kInputs> inputs;
    for (int in = 0; in < kInputs; ++in)
        inputs[std::size_t(in)] = ElectricalPath::Input(model, in);
    std::array<std::vector<const GridResponse*>, kInputs> fed;
    for (int o = 0; o < kOutputs; ++o) {
        Slot& s = perOutput[std::size_t(o)];
        s.input = InputFor(model, o);
        if (!s.measurement) continue;
        const FEQ::ComplexCurve out = ElectricalPath::Output(model, o);
        for (int in = 0; in < kInputs; ++in) {
            // Every input is predicted, even one the output does not carry, so PredictionFor can
            // show it.
            FEQ::ComplexCurve path = inputs[std::size_t(in)];
            for (std::size_t i = 0; i < path.size(); ++i)
                path[i] *= out[i];
            s.prediction[std::size_t(in)] = MeasuredResponse::Predict(s.grid, path);
            // Only fed, unmuted outputs enter a sum; the pointers stay valid because perOutput is
            // a fixed array that is not touched again here.
            if (ElectricalPath::Feeds(model, o, in) && model.mute[std::size_t(o)] == 0)
                fed[std::size_t(in)].push_back(&s.prediction[std::size_t(in)]);
        }
    }
    for (int in = 0; in < kInputs; ++in)
        sums[std::size_t(in)] = MeasuredResponse::Sum(fed[std::size_t(in)]);
}

const GridResponse& ResponseSet::Prediction(int output) const {
    if (!validOutput(output)) return none();
    const Slot& s = perOutput[std::size_t(output)];
    // Uses the input stored by the last Recompute.
    return s.prediction[std::size_t(s.input)];
}

const GridResponse& ResponseSet::PredictionFor(int output, int input) const {
    if (!validOutput(output) || input < 0 || input >= kInputs) return none();
    return perOutput[std::size_t(output)].prediction[std::size_t(input)];
}

const GridResponse& ResponseSet::Sum(int input) const {
    if (input < 0 || input >= kInputs) return none();
    return sums[std::size_t(input)];
}
