/*
 * Writes files on a single background thread, so that callers need not wait for the disk. Write
 * queues a job and returns its ticket; the thread takes the jobs in order and keeps each result
 * until TakeFinished collects it. One mutex guards the queue, the results and the flags.
 */
#include "gamecomponents/saves/cl_SaveFileWriter.h"
#include "common/UserFile.h"

// The thread starts here and uses the other members at once, so they must be constructed before
// m_Thread.
cl_SaveFileWriter::cl_SaveFileWriter() : m_Thread([this] { Run(); }) {}

cl_SaveFileWriter::~cl_SaveFileWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

int cl_SaveFileWriter::Write(const std::string& path, std::string contents)
{
    int ticket;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ticket = m_NextTicket++;
        m_Jobs.push_back({ticket, path, std::move(contents)});
    }
    m_Wake.notify_one();
    return ticket;
}

std::vector<cl_SaveFileWriter::st_Result> cl_SaveFileWriter::TakeFinished()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<st_Result> finished;
    finished.swap(m_Finished);
    return finished;
}

void cl_SaveFileWriter::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An empty queue alone is not enough: the job being written has already left it, and m_Busy
    // stands for that one.
    m_Done.wait(lock, [this] { return m_Jobs.empty() && !m_Busy; });
}

bool cl_SaveFileWriter::IsIdle()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Jobs.empty() && !m_Busy;
}

void cl_SaveFileWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        // Pending files are written before the thread stops.
        m_Wake.wait(lock, [this] { return m_Stop || !m_Jobs.empty(); });
        if (m_Jobs.empty())
            return;
        st_Job job = std::move(m_Jobs.front());
        m_Jobs.pop_front();
        m_Busy = true;
        // The disk work runs without the lock, so Write and TakeFinished are not held up by it.
        lock.unlock();
        st_Result result;
        result.ticket = job.ticket;
        result.path = job.path;
        result.written = ReplaceUserFile(job.path, job.contents, result.problem);
        lock.lock();
        // The result is stored before m_Busy is cleared, under one lock, so whoever returns from
        // Wait finds it there.
        m_Finished.push_back(std::move(result));
        m_Busy = false;
        m_Done.notify_all();
    }
}
