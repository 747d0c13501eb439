#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Writes save files on a thread of its own, so that flushing a save to disk never stalls a
// frame. Files are written in the order they were handed over, each through a temporary file
// and a rename. The worker touches nothing but the files: the outcomes are collected on the
// main thread with TakeFinished, and logged there.
class cl_SaveFileWriter {
public:
    struct st_Result {
        int ticket = 0;
        std::string path;
        bool written = false;
        std::string problem;  // which step failed and why
    };

    cl_SaveFileWriter();
    // Finishes every file handed over; nothing is lost at shutdown.
    ~cl_SaveFileWriter();
    cl_SaveFileWriter(const cl_SaveFileWriter&) = delete;
    cl_SaveFileWriter& operator=(const cl_SaveFileWriter&) = delete;

    // Hands a file over; the ticket names its result.
    int Write(const std::string& path, std::string contents);
    // The outcomes of the files finished since the last call, in order.
    std::vector<st_Result> TakeFinished();
    // Blocks until every file handed over so far is on disk (or failed).
    void Wait();
    bool IsIdle();

private:
    struct st_Job {
        int ticket;
        std::string path;
        std::string contents;
    };
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::deque<st_Job> m_Jobs;
    std::vector<st_Result> m_Finished;
    int m_NextTicket = 1;
    bool m_Busy = false;
    bool m_Stop = false;
    std::thread m_Thread;  // last: started once the rest is set up
};
