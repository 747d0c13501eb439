/*
 * Gives the asset tests their surroundings: files on disk, a small asset kind with its pool, a
 * clock and a pool interface that record calls, and helpers for XML text and demo paths. A test
 * writes XML through the temporary folder and passes that folder's path to the pool. The pool then
 * builds its assets from the elements by CreateAsset, which hands the reading to UpdateAsset. The
 * clock and the fake pools keep counters and lists that a test reads after the calls it wants to
 * check.
 */
#pragma once
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>
#include <tinyxml.h>
#include "assets/IGameStatePools.h"
#include "assets/cl_Asset.h"
#include "assets/cl_AssetPool.h"
#include "common/GameTime.h"
#include "statechart/StateChartTestUtil.h"

// A folder of its own below the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        // The process id keeps test programs running side by side apart, and the counter does so
        // for folders within one program: process 500 gets ruvo_assets_500_0, then
        // ruvo_assets_500_1.
        m_Path = (std::filesystem::temp_directory_path() /
                  ("ruvo_assets_" + std::to_string(getpid()) + "_" + std::to_string(counter++)))
                     .string();
        // Process ids are reused, so a folder of this name may remain from an aborted run; its
        // files would otherwise be loaded as test data.
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    ~TempFolder()
    {
        // With an error code the removal reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    // Two objects with one path would both remove the folder, the first while the other still
    // needs it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path with a trailing "/", as data folders are passed.
    std::string Path() const { return m_Path + "/"; }
    std::string Write(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path file = std::filesystem::path(m_Path) / relative;
        // Lets the relative path name subfolders, such as "things/m/x.xml".
        std::filesystem::create_directories(file.parent_path());
        // The unnamed stream is closed at the end of this statement, so the content is in the file
        // before the path is returned.
        std::ofstream(file) << content;
        return file.string();
    }

private:
    std::string m_Path;
};

// An asset kind for the generic pool: attribute global="true" makes it a
// global thing, the "content" child its thing content.
class cl_TestAsset : public cl_Asset {
public:
    std::string GetAssetType() const override { return "test"; }
    std::string GetThingType() const override { return "testthing"; }
    std::string GetThingContent() const override { return ShortenThingText(content); }
    bool IsGlobalThing() const override { return global; }
    bool global = false;
    std::string content;
};

// A pool of test assets; an element with refuse="true" is refused.
class cl_TestPool : public cl_AssetPool {
public:
    explicit cl_TestPool(const std::string& name = "things") : cl_AssetPool(name) {}
    cl_Asset* CreateAsset(TiXmlElement* element) override
    {
        if (element && element->Attribute("refuse"))
            return nullptr;
        auto* asset = new cl_TestAsset();
        // A null element gives an asset with the defaults: not global, content empty.
        if (element)
            UpdateAsset(asset, element);
        return asset;
    }
    void UpdateAsset(cl_Asset* asset, TiXmlElement* element) override
    {
        auto* test = static_cast<cl_TestAsset*>(asset);
        const char* global = element->Attribute("global");
        // Both fields are assigned on each update, so a missing attribute or child resets the
        // earlier value. Only the exact text "true" counts as global.
        test->global = global && std::string(global) == "true";
        TiXmlElement* content = element->FirstChildElement("content");
        // GetText gives null when the element has no leading text, and a std::string must not be
        // assigned from null.
        test->content = content && content->GetText() ? content->GetText() : "";
    }
    void AssetToNode(TiXmlElement* element, cl_Asset* asset) override
    {
        // Leaves a visible mark in the written element, by which a test sees that this method ran.
        element->SetAttribute("written", asset->GetId());
    }
};

// A game clock driven by hand that counts the critical updates.
class cl_CountingClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return now; }
    void TriggerCriticalUpdates() override
    {
        ++criticalUpdates;
        // The base class still does its work; the count is only added.
        cl_GameTime::TriggerCriticalUpdates();
    }
    int now = 0;
    int criticalUpdates = 0;
};

// Records the game state's calls to the pools.
class cl_FakePools : public IGameStatePools {
public:
    void LoadChapter(const std::string& commonFolder, const std::string& chapterFolder,
                     IDataLoadListener* listener) override
    {
        calls.push_back("load " + commonFolder + " " + chapterFolder);
        // The trace may be shared with listeners, which shows whether they were called before or
        // after the pools.
        if (trace)
            trace->push_back("pools.LoadChapter");
        lastListener = listener;
    }
    std::string GetTextById(const std::string& textId) override { return "text of " + textId; }

    std::vector<std::string> calls;
    std::vector<std::string>* trace = nullptr;
    IDataLoadListener* lastListener = nullptr;
};

inline std::string PrintXml(const TiXmlNode* node)
{
    TiXmlPrinter printer;
    // Without indents and line breaks the output can be compared with a literal on one line.
    printer.SetIndent("");
    printer.SetLineBreak("");
    node->Accept(&printer);
    return printer.Str();
}

inline std::string DemoChapterFolder()
{
    return std::string(RUVO_SOURCE_DIR) + "/data/ruvpdata/chapter1/";
}

inline std::string DemoCommonFolder()
{
    return std::string(RUVO_SOURCE_DIR) + "/data/ruvpdata/common/";
}
