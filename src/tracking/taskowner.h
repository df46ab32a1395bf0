#pragma once

class Task;
class Ticket;

// What a task asks of the registry that made it: its ticket, a pull of its
// seconds from the service, and a place at the front of the recent tasks.
// The task holds it by pointer and knows nothing more of the registry.
class TaskOwner
{
public:
    // The ticket with the id; null when it is not known.
    virtual Ticket *ticket(int ticketId) const = 0;
    // Asks the service for the task's seconds; the answer comes later.
    virtual void pullSpentTime(Task *task) = 0;
    // Marks the task as used just now.
    virtual void touchTask(Task *task) = 0;

protected:
    ~TaskOwner() = default;
};
