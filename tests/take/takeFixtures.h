// WAV files laid out as the recorder's writers leave them, for the take tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace takeFixtures {

inline void put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void putId(std::vector<unsigned char>& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A 32-bit float WAV file: the header declares `declaredBytes` of data, and
// `bytesOnDisk` bytes (a counting pattern) follow it. `extraChunk` puts a
// chunk of odd size between fmt and data.
inline std::vector<unsigned char> wav(int channels, uint32_t declaredBytes, uint32_t bytesOnDisk,
                                       bool extraChunk = false) {
    std::vector<unsigned char> b;
    putId(b, "RIFF");
    put32(b, 0);  // set below
    putId(b, "WAVE");
    putId(b, "fmt ");
    put32(b, 16);
    put16(b, 3);
    put16(b, static_cast<uint16_t>(channels));
    put32(b, 44100);
    put32(b, 44100 * 4 * channels);
    put16(b, static_cast<uint16_t>(4 * channels));
    put16(b, 32);
    if (extraChunk) {
        putId(b, "LIST");
        put32(b, 5);
        for (int i = 0; i < 6; ++i) b.push_back('x');  // 5 and a pad byte
    }
    putId(b, "data");
    put32(b, declaredBytes);
    const uint32_t headerSize = static_cast<uint32_t>(b.size());
    for (uint32_t i = 0; i < bytesOnDisk; ++i) b.push_back(static_cast<unsigned char>(i * 7));
    const uint32_t riff = headerSize - 8 + declaredBytes;
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
    return b;
}

inline void write(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline uint32_t le32At(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

inline std::filesystem::path freshFolder(const std::string& name) {
    char pattern[] = "/tmp/velmoor-take-test-XXXXXX";
    const std::filesystem::path base = mkdtemp(pattern);
    const std::filesystem::path folder = base / name;
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace takeFixtures
