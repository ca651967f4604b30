// Feeds arbitrary bytes as one unit's entry of the protection file: an entry that is taken
// writes back to itself, and checking a model against it or describing it never crashes; an
// entry that is refused says why.
#include "OutputProtection.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "protection reader broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) return 0;
    OutputProtection protection;
    QString problem;
    if (!OutputProtection::fromJson(doc.object(), protection, problem)) {
        require(!problem.isEmpty(), "a refusal says why");
        return 0;
    }
    OutputProtection again;
    require(OutputProtection::fromJson(protection.toJson(), again, problem), "what is written reads");
    require(again == protection, "what is written reads back the same");
    LXover model;
    model.LoadFactoryPreset(3);
    for (const ProtectionBreach& b : protection.breaches(model))
        require(b.output >= 0 && b.output < LXover::kOutputs && !b.text.isEmpty(), "a breach names its output");
    for (int i = 0; i < LXover::kOutputs; ++i) require(!protection.line(i).isEmpty(), "each output has its line");
    return 0;
}
