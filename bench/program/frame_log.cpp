// The benchmark's side of the program's frame log (toolkit/ofBenchProbe.h):
//   bench_frame_log launch <stamp file> <program> [args...]
//       writes the monotonic time to the stamp file, then execs the program
//       (same process), so start-up is counted from exec;
//   bench_frame_log wait <log> <window> <tag> <count> <seconds>
//       waits until the log holds <count> frames of that window with that tag
//       ("any": every tag, "run": every section); status 1 when the time runs out;
//   bench_frame_log stats <log> <stamp file> <prefix> [late]
//       prints key=value lines: start-up to the first frame of each window, and
//       per window and tag the frames, median, 99th percentile and worst frame
//       in ms, and the median draw calls and meshes per frame.
//       Also per window and tag: the frame rate held (from the median distance
//       between two frames' starts), the median GL draws, vertices and, when
//       counted, fragments, and those of the tag's last <late> frames (its
//       heaviest stretch where the score grows) as ".late".
//   bench_frame_log sample <log> <pid>
//       prints one line: the score window's frames so far, the monotonic time
//       in ns, the CPU time in ms of the whole process, of its renderer's
//       threads (llvmpipe-*), of its main thread and of the rest (audio, Pd),
//       and the tag of the last score frame;
//   bench_frame_log cpu <samples file> <prefix> [late seconds]
//       prints key=value lines per tag, over the steps between its samples
//       (none across a line "hold") and over its last seconds (".late",
//       default 10): score frames, wall time and CPU per score frame (whole
//       process, renderer, main, rest) in ms;
//   bench_frame_log hold <log> 1|0
//       holds the program's main loop between two passes (1) and waits until
//       it waits, or lets it go on (0);
//   bench_frame_log times   (reads numbers, one a line, from stdin)
//       prints "median p99 worst count" of them.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ofBenchProbe.h"

using ofBenchProbe::FrameRecord;
using ofBenchProbe::LogHeader;

namespace {

int64_t monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The records written so far; empty while the program has not made the log.
std::vector<FrameRecord> readLog(const char* path) {
    std::vector<FrameRecord> out;
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return out;
    struct stat st{};
    if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < sizeof(LogHeader)) {
        close(fd);
        return out;
    }
    void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return out;
    const auto* header = static_cast<const LogHeader*>(map);
    if (std::memcmp(header->magic, "VMFRAMES", 8) == 0 && header->recordSize == sizeof(FrameRecord)) {
        uint64_t n = __atomic_load_n(&header->count, __ATOMIC_ACQUIRE);
        const size_t room = (static_cast<size_t>(st.st_size) - sizeof(LogHeader)) / sizeof(FrameRecord);
        n = std::min<uint64_t>(n, room);
        const auto* records = reinterpret_cast<const FrameRecord*>(header + 1);
        out.assign(records, records + n);
    }
    munmap(map, static_cast<size_t>(st.st_size));
    return out;
}

struct Summary {
    double median = 0, p99 = 0, worst = 0;
    size_t count = 0;
};

Summary summarise(std::vector<double> v) {
    Summary s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.count = v.size();
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.worst = v.back();
    return s;
}

int launch(int argc, char** argv) {
    if (argc < 4) return 2;
    if (FILE* f = std::fopen(argv[2], "w")) {
        std::fprintf(f, "%lld\n", static_cast<long long>(monotonicNs()));
        std::fclose(f);
    }
    execv(argv[3], argv + 3);
    std::perror("exec");
    return 127;
}

int wait(int argc, char** argv) {
    if (argc < 7) return 2;
    const int window = std::atoi(argv[3]);
    const bool anyTag = std::strcmp(argv[4], "any") == 0, runTag = std::strcmp(argv[4], "run") == 0;
    const int tag = anyTag || runTag ? 0 : std::atoi(argv[4]);
    const size_t wanted = static_cast<size_t>(std::atol(argv[5]));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[6]));
    while (std::chrono::steady_clock::now() < deadline) {
        size_t n = 0;
        for (const FrameRecord& r : readLog(argv[2]))
            if (r.window == window && (anyTag || (runTag ? r.tag >= 0 : r.tag == tag))) ++n;
        if (n >= wanted) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 1;
}

int stats(int argc, char** argv) {
    if (argc < 5) return 2;
    const size_t lateFrames = argc > 5 ? static_cast<size_t>(std::atol(argv[5])) : 600;
    const std::vector<FrameRecord> records = readLog(argv[2]);
    long long stamp = 0;
    if (FILE* f = std::fopen(argv[3], "r")) {
        if (std::fscanf(f, "%lld", &stamp) != 1) stamp = 0;
        std::fclose(f);
    }
    const std::string prefix = argv[4];
    std::map<int, int64_t> firstEnd;
    std::map<std::pair<int, int>, std::vector<double>> ms, calls, meshes, starts;
    std::map<std::pair<int, int>, std::vector<const FrameRecord*>> frames;
    for (const FrameRecord& r : records) {
        starts[{r.window, r.tag}].push_back(static_cast<double>(r.startNs) / 1e6);
        frames[{r.window, r.tag}].push_back(&r);
        if (!firstEnd.count(r.window)) firstEnd[r.window] = r.endNs;
        const std::pair<int, int> key(r.window, r.tag);
        ms[key].push_back(static_cast<double>(r.endNs - r.startNs) / 1e6);
        calls[key].push_back(r.drawCalls);
        meshes[key].push_back(r.meshes);
        // Every tag of a run together, as tag "run".
        if (r.tag >= 0) {
            const std::pair<int, int> run(r.window, 1000);
            ms[run].push_back(static_cast<double>(r.endNs - r.startNs) / 1e6);
            calls[run].push_back(r.drawCalls);
            meshes[run].push_back(r.meshes);
        }
    }
    if (stamp > 0)
        for (const auto& [window, end] : firstEnd)
            std::printf("%s.w%d.first_frame_ms=%.1f\n", prefix.c_str(), window,
                        static_cast<double>(end - stamp) / 1e6);
    for (const auto& [key, values] : ms) {
        const std::string tag = key.second == 1000 ? "run" : key.second < 0 ? "idle" : "s" + std::to_string(key.second);
        const std::string name = prefix + ".w" + std::to_string(key.first) + "." + tag;
        const Summary s = summarise(values);
        std::printf("%s.frames=%zu\n%s.median_ms=%.2f\n%s.p99_ms=%.2f\n%s.worst_ms=%.2f\n", name.c_str(), s.count,
                    name.c_str(), s.median, name.c_str(), s.p99, name.c_str(), s.worst);
        std::printf("%s.draw_calls=%.0f\n%s.meshes=%.0f\n", name.c_str(), summarise(calls[key]).median,
                    name.c_str(), summarise(meshes[key]).median);
        if (key.second == 1000) continue;
        std::vector<double> gaps;
        const std::vector<double>& t = starts[key];
        for (size_t i = 1; i < t.size(); ++i) gaps.push_back(t[i] - t[i - 1]);
        const double gap = summarise(gaps).median;
        if (gap > 0) std::printf("%s.fps=%.1f\n", name.c_str(), 1000.0 / gap);
        const std::vector<const FrameRecord*>& all = frames[key];
        const size_t late = std::min(all.size(), lateFrames);
        for (const bool lateOnly : {false, true}) {
            std::vector<double> draws, vertices, fragments, times;
            for (size_t i = lateOnly ? all.size() - late : 0; i < all.size(); ++i) {
                draws.push_back(all[i]->glDraws);
                vertices.push_back(all[i]->vertices);
                if (all[i]->fragments >= 0) fragments.push_back(static_cast<double>(all[i]->fragments));
                times.push_back(static_cast<double>(all[i]->endNs - all[i]->startNs) / 1e6);
            }
            const std::string n = name + (lateOnly ? ".late" : "");
            std::printf("%s.gl_draws=%.0f\n%s.vertices=%.0f\n", n.c_str(), summarise(draws).median, n.c_str(),
                        summarise(vertices).median);
            if (!fragments.empty()) std::printf("%s.fragments=%.0f\n", n.c_str(), summarise(fragments).median);
            if (lateOnly) std::printf("%s.median_ms=%.2f\n", n.c_str(), summarise(times).median);
        }
    }
    return 0;
}

// utime + stime of a /proc stat line, in clock ticks; the name is in brackets
// and may hold spaces, so the fields are counted from its closing bracket.
long long statTicks(const std::string& line) {
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && rest >> field; ++k) {
        if (k == 14) utime = std::atoll(field.c_str());
        if (k == 15) stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

int sample(int argc, char** argv) {
    if (argc < 4) return 2;
    size_t scoreFrames = 0;
    int tag = -1;
    for (const FrameRecord& r : readLog(argv[2]))
        if (r.window == 1) {
            ++scoreFrames;
            tag = r.tag;
        }
    const std::string task = std::string("/proc/") + argv[3] + "/task";
    const double msPerTick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    long long renderer = 0, main = 0;
    DIR* dir = opendir(task.c_str());
    if (!dir) return 1;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string thread = task + "/" + entry->d_name;
        const long long ticks = statTicks(firstLine(thread + "/stat"));
        if (std::strcmp(entry->d_name, argv[3]) == 0)
            main += ticks;
        else if (firstLine(thread + "/comm").rfind("llvmpipe", 0) == 0)
            renderer += ticks;
    }
    closedir(dir);
    // Threads that ended are in the process's own figure only.
    const long long process = statTicks(firstLine(std::string("/proc/") + argv[3] + "/stat"));
    std::printf("%zu %lld %.0f %.0f %.0f %.0f %d\n", scoreFrames, static_cast<long long>(monotonicNs()),
                static_cast<double>(process) * msPerTick, static_cast<double>(renderer) * msPerTick,
                static_cast<double>(main) * msPerTick,
                static_cast<double>(std::max(0LL, process - renderer - main)) * msPerTick, tag);
    return 0;
}

// One line of "sample": score frames, ns, then CPU ms (process, renderer,
// main, rest), then the tag of the last score frame.
struct CpuSample {
    double frames = 0, ns = 0, cpu[4] = {};
    int tag = -1;
};

// Frames, wall time and CPU added up over the steps between two samples.
struct CpuSpan {
    double frames = 0, ns = 0, cpu[4] = {};
    void add(const CpuSample& a, const CpuSample& b) {
        frames += b.frames - a.frames;
        ns += b.ns - a.ns;
        for (int k = 0; k < 4; ++k) cpu[k] += b.cpu[k] - a.cpu[k];
    }
};

void printSpan(const std::string& name, const CpuSpan& s) {
    if (s.frames <= 0) return;
    std::printf("%s.cpu_frames=%.0f\n%s.cpu_wall_s=%.1f\n", name.c_str(), s.frames, name.c_str(), s.ns / 1e9);
    const char* what[] = {"cpu_ms", "renderer_cpu_ms", "main_cpu_ms", "other_cpu_ms"};
    for (int k = 0; k < 4; ++k) std::printf("%s.%s=%.2f\n", name.c_str(), what[k], s.cpu[k] / s.frames);
}

// A line "hold" between two samples: the main loop was held between them, so
// that step (CPU with no frames) is left out.
int cpu(int argc, char** argv) {
    if (argc < 4) return 2;
    const double lateNs = (argc > 4 ? std::atof(argv[4]) : 10.0) * 1e9;
    std::ifstream in(argv[2]);
    std::map<int, std::vector<std::pair<CpuSample, CpuSample>>> steps;  // by tag
    std::string line;
    CpuSample last;
    bool haveLast = false;
    while (std::getline(in, line)) {
        if (line == "hold") {
            haveLast = false;
            continue;
        }
        std::istringstream fields(line);
        CpuSample c;
        fields >> c.frames >> c.ns >> c.cpu[0] >> c.cpu[1] >> c.cpu[2] >> c.cpu[3] >> c.tag;
        if (!fields) continue;
        if (haveLast && c.tag >= 0 && last.tag == c.tag) steps[c.tag].emplace_back(last, c);
        last = c;
        haveLast = true;
    }
    for (const auto& [tag, list] : steps) {
        const std::string name = std::string(argv[3]) + ".w1.s" + std::to_string(tag);
        CpuSpan all, late;
        for (const auto& [a, b] : list) {
            all.add(a, b);
            if (list.back().second.ns - a.ns <= lateNs) late.add(a, b);  // steps inside the last seconds
        }
        printSpan(name, all);
        printSpan(name + ".late", late);
    }
    return 0;
}

int hold(int argc, char** argv) {
    if (argc < 4) return 2;
    const uint32_t on = std::atoi(argv[3]) != 0;
    const int fd = open(argv[2], O_RDWR);
    if (fd < 0) return 1;
    void* map = mmap(nullptr, sizeof(LogHeader), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return 1;
    auto* header = static_cast<LogHeader*>(map);
    __atomic_store_n(&header->hold, on, __ATOMIC_RELEASE);
    int status = 0;
    if (on) {
        // A frame of the largest window under load takes well under a second.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (__atomic_load_n(&header->held, __ATOMIC_ACQUIRE) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                __atomic_store_n(&header->hold, 0u, __ATOMIC_RELEASE);
                status = 1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    munmap(map, sizeof(LogHeader));
    return status;
}

int times() {
    std::vector<double> v;
    double x = 0;
    while (std::scanf("%lf", &x) == 1) v.push_back(x);
    const Summary s = summarise(v);
    std::printf("%.3f %.3f %.3f %zu\n", s.median, s.p99, s.worst, s.count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "launch") return launch(argc, argv);
    if (mode == "wait") return wait(argc, argv);
    if (mode == "stats") return stats(argc, argv);
    if (mode == "hold") return hold(argc, argv);
    if (mode == "sample") return sample(argc, argv);
    if (mode == "cpu") return cpu(argc, argv);
    if (mode == "times") return times();
    std::fprintf(stderr, "usage: bench_frame_log launch|wait|stats|sample|cpu|hold|times ...\n");
    return 2;
}
