// Writes the seed demo files of the demo fuzz target into the folder given
// (which must exist):
// valid files of the product version "fuzz" holding every kind of record.
#include <cstdio>
#include <string>

#include "engine/app/DemoFile.h"
#include "engine/app/DemoStream.h"

namespace {

// Builds one demo record; a and b default to zero and bytes to empty, which covers records that
// carry no payload.
Brisk::DemoRecord Record(int tick, bool isShort, int type, int a = 0, int b = 0, std::string bytes = "") {
    Brisk::DemoRecord r;
    r.tick = tick;
    r.isShort = isShort;
    r.type = type;
    r.a = a;
    r.b = b;
    r.bytes = std::move(bytes);
    return r;
}

// Reports success only when every byte was written and the close succeeded; the file is closed
// even after a short write.
bool Write(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// Exits with 2 on a wrong argument count, 1 when any seed file failed to write, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];

    using namespace Brisk;
    // Collects one record of each kind in non-decreasing tick order, from 0 up to the close at
    // tick 60, which matches demoLength below.
    DemoStream all;
    const DemoRecord records[] = {
        Record(0, false, kDemoSettingRead, 1, kDemoSettingDword, std::string("\x55\0\0\0", 4)),
        Record(0, false, kDemoSettingRead, 0),
        Record(0, false, kDemoSettingWrite, 1),
        Record(0, false, kDemoDisplay, 1, 60),
        Record(0, false, kDemoPointerAt, 400, 300),
        Record(1, true, kDemoShortMove, 5, -7),
        Record(1, true, kDemoShortButton, 1, 1),
        Record(2, true, kDemoShortButton, 0, 1),
        Record(3, false, kDemoKeyDown, 0x41),
        Record(3, false, kDemoChar, 'a'),
        Record(3, false, kDemoKeyUp, 0x41),
        Record(4, false, kDemoWheel, -1),
        Record(5, false, kDemoActivate, 0),
        Record(5, false, kDemoMinimize, 1),
        Record(6, false, kDemoMinimize, 0),
        Record(7, false, kDemoFileRead, 1, 0, "content"),
        Record(7, false, kDemoFileRead, 0),
        Record(7, false, kDemoBuffer, 0, 0, std::string("\x01", 1)),
        Record(40, false, kDemoLoadingDone),
        Record(40, false, kDemoPointerLeave),
        Record(41, false, kDemoPointerEnter),
        Record(41, false, kDemoHttpResult, 3, 200, "<ok/>"),
        Record(42, false, kDemoSettingRead, 1, kDemoSettingString, "text"),
        Record(42, false, kDemoSettingRead, 1, kDemoSettingBinary, "bin"),
        Record(60, false, kDemoClose),
    };
    for (const DemoRecord& r : records) all.WriteRecord(r);

    DemoFile file;
    file.productVersion = "fuzz";
    file.seed = 1234;
    file.demoLength = 60;
    file.stream = all.Bytes();
    bool ok = Write(folder + "/all_records.dmo", file.Serialize());
    // Adds markers at ticks 1 and 41 to the same stream and serializes again; all_records.dmo was
    // already written without markers.
    file.markers = {{"start", 1}, {"boss", 41}};
    // Write runs before the && so each file is attempted even after an earlier one failed.
    ok = Write(folder + "/markers.dmo", file.Serialize()) && ok;

    // The third file has a single key record at tick 100 and no markers, so ticks 0 to 99 carry no
    // records.
    DemoStream one;
    one.WriteRecord(Record(100, false, kDemoKeyDown, 0x20));
    file.markers.clear();
    file.stream = one.Bytes();
    file.demoLength = 100;
    ok = Write(folder + "/fillers.dmo", file.Serialize()) && ok;
    return ok ? 0 : 1;
}
