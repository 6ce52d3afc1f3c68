// report_sets_fixture.h — the default sets of the three projection report
// kinds (ratios, time counts, calendar counts) written into a base folder's
// sets folder, for the tests that run a report from the Reports menu.
#pragma once
#include <filesystem>
#include <fstream>

inline void WriteDefaultReportSets(const std::filesystem::path& base) {
    std::filesystem::create_directories(base / "sets");
    std::ofstream tcr(base / "sets" / "default.tcr");
    tcr << ",Ratio,Dist,TR.1,TR.3,TR.5,ATP1,ATP2,C:C,C,C:DC,DC:C\n";
    for (const char* r : {"0.382", "0.5", "0.618", "1", "1.272", "1.618", "2"})
        tcr << "," << r << ",3,3,2,1,2,1,2,1,1,1\n";
    std::ofstream td(base / "sets" / "default.td");
    td << ",Count,Dist,7,6,5,4,3,2,1\n";
    for (int n : {5, 8, 13, 21, 34}) td << "," << n << ",2,1,1,1,1,1,2,3\n";
    std::ofstream cd(base / "sets" / "default.cd");
    cd << ",Count,Dist,7,6,5,4,3,2,1\n";
    for (int n : {7, 14, 30, 45}) cd << "," << n << ",1,1,1,1,1,1,2,3\n";
}
