// desk_fixture.h — a base folder of its own for each test of the drawing-tool
// settings store, with helpers to hand-write QvDesk.Ini and read it raw.
#pragma once
#include "core/folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class DeskTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("qv_desk_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "bin");
        UseExeFolder((root_ / "bin").string());
    }
    void TearDown() override {
        UseExeFolder("");
        std::filesystem::remove_all(root_);
    }

    std::filesystem::path DeskPath() const { return root_ / "QvDesk.Ini"; }

    // Writes the file as a user or an older version might have left it.
    void WriteDesk(const std::string& text, const char* name = "QvDesk.Ini") const {
        std::ofstream(root_ / name, std::ios::binary) << text;
    }

    std::string ReadDesk() const {
        std::ifstream in(DeskPath(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The lines of one section as written, from its header to the next one.
    std::string SectionText(const std::string& header) const {
        const std::string text = ReadDesk();
        const size_t at = text.find("[" + header + "]");
        if (at == std::string::npos) return {};
        const size_t next = text.find("\n[", at);
        return text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    }

    std::filesystem::path root_;
};
