// core_writer FILE ACTION [BACKUP]: opens FILE in the editor's core as the window does
// and makes one write of ACTION (save, add, delete-point, add-link, move-point, undo), so
// that a test can run the editor's writes as a process of their own (under a fault injector,
// or against another writer). Prints "done" and exits 0 when the action says it wrote,
// prints "unchanged" and exits 1 when it says it did not; exits 2 when the file could
// not be opened. BACKUP "no-backup" turns the run's backup off. Under the fault
// injector, faults are armed only once the file is open (and, for undo, once the save
// it undoes is written).

#include "editor/editor.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

using namespace trovela;

namespace {

void armFaults() {
    if (auto arm = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, "trovela_fault_arm"))) {
        arm();
    }
}

bool run(Editor& editor, const std::string& action) {
    SilentFeedback feedback;
    if (action == "save") {
        armFaults();
        return editor.saveY(1234.5).ok();
    }
    if (action == "add") {
        armFaults();
        AddInput input{50.25, 1.0, -7.0, PointKind::Np, RoutePosition::Start};
        return editor.add(input, feedback).inserted;
    }
    if (action == "delete-point") {
        armFaults();
        return editor.deletePoint(0).done();
    }
    if (action == "add-link") {
        armFaults();
        return editor.addLink(0, editor.pointCount() - 1, true, feedback).done();
    }
    if (action == "move-point") {
        armFaults();
        return editor.movePoint({0, 35.5, 1.0, 2.0}).done();
    }
    if (action == "undo") {
        if (!editor.saveY(1234.5).ok()) {
            return false;
        }
        armFaults();
        return editor.undo().done;
    }
    std::fprintf(stderr, "core_writer: unknown action %s\n", action.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: core_writer FILE ACTION [no-backup]\n");
        return 2;
    }
    ignoreFileSizeSignal();
    Editor editor;
    editor.backups().setEnabled(!(argc > 3 && std::strcmp(argv[3], "no-backup") == 0));
    if (editor.open(argv[1]).status != OpenStatus::Opened) {
        std::puts("cannot open");
        return 2;
    }
    const bool done = run(editor, argv[2]);
    std::puts(done ? "done" : "unchanged");
    return done ? 0 : 1;
}
