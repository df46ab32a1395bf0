#pragma once

// What the main form keeps from one sign-in to the next: the hub holds it for
// the life of the process, while a form lives from a sign-in to its sign-out.
struct FormMemory
{
    // The unread count the task list was last reloaded for.
    int lastCountSeen = 0;
    // Some projects reply of this process listed a project; cleared when the
    // two-company switch leaves a company that is not the user's own.
    bool projectsSeen = false;
};
