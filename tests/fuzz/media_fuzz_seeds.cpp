// Writes the media fuzz target's seeds: a short WMA tone and a short MPEG-1
// clip made with the ffmpeg program, a truncated copy of each, and the media
// files that earlier fuzzing found troublesome (media-* in the shared test
// data's fuzz folder).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::filesystem::path dir = argv[1];
    const std::string tone = (dir / "tone.wma").string(), clip = (dir / "clip.mpg").string();
    const std::string make =
        "ffmpeg -nostdin -y -v error -f lavfi -i sine=frequency=440:duration=0.3 -c:a wmav2 -f asf '" + tone +
        "' && ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 4 -c:v mpeg1video -f mpeg '" +
        clip + "'";
    if (std::system(make.c_str()) != 0) return 1;
    for (const std::string& file : {tone, clip}) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(file + ".cut", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
#ifdef ZX_TESTDATA_DIR
    const std::filesystem::path found = std::filesystem::path(ZX_TESTDATA_DIR) / "fuzz";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(found, error)) {
        if (entry.path().filename().string().rfind("media-", 0) == 0)
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing, error);
    }
#endif
    return 0;
}
