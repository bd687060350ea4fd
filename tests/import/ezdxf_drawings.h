#pragma once
// Drawings written at test time by ezdxf (Debian's python3-ezdxf), an independent DXF writer: the
// same small section in R12, R2000, R2010 and R2018, and once as binary DXF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace dxftest {

// The folder holding r12.dxf, r2000.dxf, r2010.dxf, r2018.dxf and r2000-binary.dxf, written once per
// program into a folder of that process's own (ctest runs each test as a process of its own, in
// parallel, and they must not rewrite one another's files); empty when they could not be written.
inline std::filesystem::path ezdxfDrawings() {
    static const std::filesystem::path written = [] {
        const std::filesystem::path out =
            std::filesystem::path(::testing::TempDir()) / ("dxf_ezdxf_drawings_" + std::to_string(getpid()));
        std::filesystem::remove_all(out);
        // Debian's own python3, not one earlier on PATH, as that is where python3-ezdxf installs.
        const std::string command =
            "/usr/bin/python3 '" TARVELO_TEST_DATA "/import/make_dxf_drawings.py' '" + out.string() + "'";
        if (std::system(command.c_str()) != 0)
            return std::filesystem::path();
        return out;
    }();
    return written;
}

} // namespace dxftest
