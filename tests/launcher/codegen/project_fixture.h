// A fake project tree with a fake generator and a fake toolchain pack.
#pragma once
#include <string>

#include "host/rom/launcher_records.h"
#include "launcher/core/codegen/codegen_jobs.h"
#include "tests/launcher/codegen/codegen_fixture.h"

// The generator records its arguments (NUL-separated), its working folder
// and the variables it sees, then behaves as MOSSEL_FAKE_GENERATOR says.
inline const char* fake_generator_text() {
    // Written as the fake ostrel_cli.py: in "ok" mode it prints phase and log events, a plain line
    // ending in a carriage return and a last event with no newline, then exits 0; in "errors" mode
    // seven error events and a ninja line, then exit 2; any other mode is used as the exit code.
    return "import os, sys\n"
           "root = sys.argv[sys.argv.index('--project-root') + 1]\n"
           "with open(os.path.join(root, 'argv.bin'), 'wb') as f:\n"
           "    f.write(b'\\0'.join(a.encode() for a in sys.argv))\n"
           "with open(os.path.join(root, 'seen.txt'), 'w') as f:\n"
           "    f.write(os.getcwd() + '\\n')\n"
           "    for name in ('PYTHONNOUSERSITE', 'CC', 'HALVEX_TOOLCHAIN_DIR'):\n"
           "        f.write(name + '=' + os.environ.get(name, '') + '\\n')\n"
           "mode = os.environ.get('MOSSEL_FAKE_GENERATOR', 'ok')\n"
           "if mode == 'ok':\n"
           "    print('{\"event\":\"phase\",\"phase\":\"lift\",\"pct\":0.5}')\n"
           "    print('{\"event\":\"phase\",\"phase\":\"emit\",\"message\":\"Emitting C\",\"pct\": 0.75}')\n"
           "    print('{\"event\":\"log\",\"message\":\"wrote 12 files\"}')\n"
           "    print('plain text line\\r')\n"
           "    sys.stdout.write('{\"event\":\"phase\",\"phase\":\"done\"}')\n"
           "    sys.exit(0)\n"
           "if mode == 'errors':\n"
           "    for i in range(1, 8):\n"
           "        print('{\"event\":\"error\",\"message\":\"error %d\"}' % i)\n"
           "    print('ninja: still dirty after 100 tries')\n"
           "    sys.exit(2)\n"
           "sys.exit(int(mode))\n";
}

// Builds a project root whose name holds blanks, quotes and a dollar sign, fills it with the
// generator and two marker files, and points the environment at the root, the pack and a real
// Python.
class CodegenProjectTest : public CodegenEnvTest {
protected:
    void SetUp() override {
        CodegenEnvTest::SetUp();
        base_ = test_temp_dir("codegen_project");
        // Blanks, quotes and a dollar sign must reach every tool intact.
        root_ = base_ + "/my project 'q' \"d\" $HOME";
        make_folder(root_ + "/ostrel");
        make_folder(root_ + "/recomp");
        make_folder(root_ + "/src/gen");
        write_test_file(root_ + "/ostrel/ostrel_cli.py", fake_generator_text());
        // Removing bank00.cfg makes the folder no project root, and removing dispatch_v2.c forces
        // setup, as the jobs tests show.
        write_test_file(root_ + "/recomp/bank00.cfg", "");
        write_test_file(root_ + "/src/gen/dispatch_v2.c", "");
        pack_ = base_ + "/pack";
        make_pack(pack_);
        platform_setenv("HALVEX_TOOLCHAIN_DIR", pack_.c_str());
        platform_setenv("PYTHON", real_python().c_str());
        platform_setenv("OSTREL_PROJECT_ROOT", root_.c_str());
        // Cleared so a mode set by one test cannot leak into the next; TearDown clears it again.
        platform_setenv("MOSSEL_FAKE_GENERATOR", nullptr);
    }
    void TearDown() override {
        platform_setenv("MOSSEL_FAKE_GENERATOR", nullptr);
        CodegenEnvTest::TearDown();
    }
    // Fills the codegen settings and installs the jobs into config; the exe name is also used as
    // the build target.
    void install(launcher_config* config, const char* exe_name = "game") {
        codegen_config codegen;
        codegen.title = "Test Game";
        codegen.target = exe_name;
        codegen.exe_name = exe_name;
        codegen.cfg_roots = 1;
        codegen_install_jobs(config, &codegen);
    }
    std::string base_, root_, pack_;
};
