// The steps of a file's replacement that every platform shares: the target's check, the end.
#include <cstdio>

#include "display/replace_file.h"
#include "display/replacement_steps.h"
#include "display/signal_cleanup.h"

// Vets a target by the file type and link count its caller passes in, then ends a replacement by
// renaming the temporary over the target or by deleting it. Either ending leaves the Replacement
// with an empty temporary name and slot -1, so abandoning it again does nothing.
bool AcceptTarget(bool regular, unsigned long links, std::string& reason) {
    if (!regular) {
        reason = "not a regular file";
        return false;
    }
    if (links > 1) {
        reason = "has " + std::to_string(links) +
                 " hard links; replacing it would part them, so it is left alone";
        return false;
    }
    return true;
}

bool FinishReplacement(Replacement& replacement, std::string& reason) {
    if (!RenameOver(replacement.temporary, replacement.target, reason)) {
        AbandonReplacement(replacement);
        return false;
    }
    // Released only once the rename has succeeded, so a signal before that still removes the
    // temporary.
    RemoveCleanup(replacement.cleanupSlot);
    replacement.cleanupSlot = -1;
    replacement.temporary.clear();
    return true;
}

void AbandonReplacement(Replacement& replacement) {
    if (!replacement.temporary.empty()) {
        std::remove(replacement.temporary.c_str());
        replacement.temporary.clear();
    }
    RemoveCleanup(replacement.cleanupSlot);
    replacement.cleanupSlot = -1;
}
