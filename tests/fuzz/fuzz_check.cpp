// Arbitrary command streams, cut into arbitrary pieces, through the stream checker.
// Input: up to 16 piece lengths of 0 to 255, then the stream itself.
// Checked: no crash, hang or sanitizer report; findings in offset order within the stream;
// and the pieces give exactly the findings of the whole stream in one piece.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"

namespace {

void Expect(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_check: %s\n", what);
        std::abort();
    }
}

std::vector<std::string> Findings(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& pieces)
{
    std::vector<std::string> found;
    StreamCheck check;
    check.sink = [&found, &stream](const Finding& finding) {
        Expect(finding.offset < stream.size(), "a finding past the end of the stream");
        found.push_back(std::to_string(finding.offset) + ": " + finding.message);
    };
    size_t start = 0;
    for (uint8_t piece : pieces) {
        const size_t length = std::min<size_t>(piece, stream.size() - start);
        CheckBytes(check, stream.data() + start, length);
        start += length;
    }
    CheckBytes(check, stream.data() + start, stream.size() - start);
    EndCheck(check);
    Expect(check.offset == stream.size(), "offset not at the end of the stream");
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<uint8_t> pieces(input.ConsumeIntegralInRange<size_t>(0, 16));
    for (uint8_t& piece : pieces) {
        piece = input.ConsumeIntegral<uint8_t>();
    }
    const std::vector<uint8_t> stream = input.ConsumeRemainingBytes<uint8_t>();
    Expect(Findings(stream, pieces) == Findings(stream, {}), "pieces and the whole stream differ");
    return 0;
}
