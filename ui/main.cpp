#include "pictures/pictures.h"
#include "ui/application.h"
#include "ui/startup.h"

#ifdef KENMEI_BENCH_HOOKS
#include "bench/mainwindowprobe.h"
#endif

int main(int argc, char** argv) {
    // The program takes no command line: Qt sees the program's name only.
    static char fallbackName[] = "kenmei";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    kenmei::TApplication app(qtArgc, qtArgv);

#ifdef KENMEI_BENCH_HOOKS
    // Only the benchmark build (kenmei_benchapp) measures itself.
    auto probe = [argc, argv](kenmei::TFormMain& form) {
        kenmei::bench::ProbeMainWindow(form, argc, argv);
    };
    return kenmei::RunProgram(kenmei::LoadAtlas, kenmei::LoadCountryMap, probe);
#else
    (void)argc;
    return kenmei::RunProgram(kenmei::LoadAtlas, kenmei::LoadCountryMap);
#endif
}
