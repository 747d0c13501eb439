/*
 * Checks how a sound pool turns an XML catalogue into definitions, how it answers ids whose
 * folders are split by backslashes, and which kind of playback object it makes from a definition.
 * The fixture parses one catalogue and loads it into a fresh pool before each of its tests, so
 * those tests share no state. The loading tests build their own pools instead, for refused roots,
 * merged documents and the demo's real catalogue. Errors are observed through a capturing logger,
 * which has to exist before the calls whose messages are counted.
 */
#include <tinyxml.h>
#include <gtest/gtest.h>
#include <functional>
#include "SoundTestSupport.h"
#include "sound/MultiFilePlaybackObject.h"
#include "sound/SingleFilePlaybackObject.h"
#include "sound/SoundPool.h"
#include "sound/SpokentextPlaybackObject.h"
#include "sound/StreamedPlaybackObject.h"

using namespace soundtest;

namespace {

// Each entry stands for one rule of the loader. A raw string keeps the backslashes single here,
// while the C++ literals in the tests double them. The sounds with a missing or empty id and the
// one in a node without an id can't be looked up afterwards. The second "common" node adds to the
// first instead of replacing it.
const char* const CATALOGUE = R"(
<sounds>
  <sound id="rootsound" src="sounds\root.wav"/>
  <sound id="music" src="music.ogg" streamed="true"/>
  <sound id="lostmusic" src="nothere.ogg" streamed="true"/>
  <node id="common">
    <sound id="menue_klick_ok" src="ui\klick.wav"/>
    <sound id="sub\deep" src="deep.wav"/>
    <sound src="noid.wav"/>
    <sound id="" src="emptyid.wav"/>
    <sound id="twofiles"><src>a.wav</src><src>b\c.wav</src></sound>
    <sound id="loop0" src="a.wav" loopcount="0"/>
    <sound id="loop1" src="a.wav" loopcount="1"/>
    <sound id="loop2" src="a.wav" loopcount="2"/>
    <sound id="endless" src="a.wav" loopcount="true"/>
    <sound id="textcount" src="a.wav" loopcount="abc"/>
    <sound id="nofiles"/>
    <sound id="withparams" src="a.wav"><param name="choose">random</param><param name="start">true</param></sound>
  </node>
  <node id="a\b\">
    <sound id="x" src="x.wav"/>
  </node>
  <node>
    <sound id="hidden" src="hidden.wav"/>
  </node>
  <node id="common">
    <sound id="later" src="later.wav"/>
    <sound id="loop2" src="replaced.wav"/>
  </node>
</sounds>)";

// The logger is declared first, so it is built before the pool and destroyed after it, and
// messages from the other members' constructors and destructors still reach it.
class SoundPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteSineWav(m_Folder.File("a.wav"), 0.05f);
        // Four bytes are no playable stream, but the factory test needs only a file that exists:
        // "music" gets its object, while "lostmusic", without a file, gets none.
        WriteBytes(m_Folder.File("music.ogg"), {'O', 'g', 'g', 'S'});
        m_Folder.Register();
        m_Doc.Parse(CATALOGUE);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-loaded pool.
        ASSERT_FALSE(m_Doc.Error());
        ASSERT_TRUE(m_Pool.LoadFromXml(m_Doc.RootElement()));
    }
    cl_CapturingLogger m_Log;
    cl_SoundFolder m_Folder;
    TiXmlDocument m_Doc;
    cl_SoundPool m_Pool;
};

} // namespace

TEST_F(SoundPoolTest, DefinitionsByBackslashedId)
{
    // The loop count is 0 without the attribute and -1 for "true"; both "0" and "abc" end up as 1.
    // The replaced "loop2" reports 0, not 2, because the later definition has no loopcount and
    // nothing is carried over from the earlier one. Backslashes in src come out as forward
    // slashes.
    struct { const char* id; bool found; std::vector<std::string> files; int loopCount; } cases[] = {
        {"rootsound", true, {"sounds/root.wav"}, 0},
        {"common\\menue_klick_ok", true, {"ui/klick.wav"}, 0},
        {"common\\sub\\deep", true, {"deep.wav"}, 0},
        {"common\\twofiles", true, {"a.wav", "b/c.wav"}, 0},
        {"common\\loop0", true, {"a.wav"}, 1},
        {"common\\loop1", true, {"a.wav"}, 1},
        {"common\\loop2", true, {"replaced.wav"}, 0},  // the later definition replaces the earlier
        {"common\\endless", true, {"a.wav"}, -1},
        {"common\\textcount", true, {"a.wav"}, 1},
        {"common\\later", true, {"later.wav"}, 0},
        {"a\\b\\x", true, {"x.wav"}, 0},
        // A folder that does not exist: the rest of the id is looked up where the walk stopped.
        {"nofolder\\rootsound", true, {"sounds/root.wav"}, 0},
        {"common\\nofolder\\menue_klick_ok", true, {"ui/klick.wav"}, 0},
        {"menue_klick_ok", false, {}, 0},
        {"Common\\menue_klick_ok", false, {}, 0},
        {"hidden", false, {}, 0},
        {"common\\noid", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const auto& c : cases) {
        SoundDefinition definition;
        EXPECT_EQ(m_Pool.HasSound(c.id), c.found) << c.id;
        ASSERT_EQ(m_Pool.GetSoundDefinition(c.id, definition), c.found) << c.id;
        if (!c.found)
            continue;
        EXPECT_EQ(definition.files, c.files) << c.id;
        EXPECT_EQ(definition.loopCount, c.loopCount) << c.id;
    }
    // The loop asks for this id through both HasSound and GetSoundDefinition, so a count of one
    // shows that only one of the two logs a miss. "Common\menue_klick_ok" doesn't match, as the
    // quote stands directly before the id.
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "Sound Definition 'menue_klick_ok' not found."), 1);

    SoundDefinition params;
    ASSERT_TRUE(m_Pool.GetSoundDefinition("common\\withparams", params));
    // The definition keeps its id without the folder it was found in.
    EXPECT_EQ(params.id, "withparams");
    EXPECT_EQ(params.params.at("choose"), "random");
    EXPECT_EQ(params.params.at("start"), "true");
    EXPECT_TRUE(m_Pool.IsSoundInfinite("common\\endless"));
    EXPECT_FALSE(m_Pool.IsSoundInfinite("common\\loop1"));
    EXPECT_FALSE(m_Pool.IsSoundInfinite("nothing"));
}

// One file played once gives a single-file object; several files or endless looping need the
// multi-file one, so "endless" is MULTI with just one file. Files of sounds that aren't streamed
// may be absent at this point: root.wav is never written, yet "rootsound" gets its object.
TEST_F(SoundPoolTest, FactoryChoosesThePlaybackKind)
{
    enum en_Kind { NONE, SINGLE, MULTI, STREAMED };
    struct { const char* id; en_Kind kind; } cases[] = {
        {"rootsound", SINGLE},          {"common\\loop0", SINGLE},     {"common\\loop1", SINGLE},
        {"common\\twofiles", MULTI},    {"common\\loop2", SINGLE},     {"common\\endless", MULTI},
        {"music", STREAMED},            {"lostmusic", NONE},           {"common\\nofiles", NONE},
        {"undefined", NONE},
    };
    for (const auto& c : cases) {
        cl_PlaybackObject* playback = m_Pool.CreatePlaybackObject(c.id);
        // The first cast that succeeds decides, so a class derived from another in this chain has
        // to be tried before its base.
        en_Kind kind = !playback                                                  ? NONE
                       : dynamic_cast<cl_StreamedPlaybackObject*>(playback)      ? STREAMED
                       : dynamic_cast<cl_MultiFilePlaybackObject*>(playback)     ? MULTI
                       : dynamic_cast<cl_SingleFilePlaybackObject*>(playback)    ? SINGLE
                                                                                 : NONE;
        EXPECT_EQ(kind, c.kind) << c.id;
        if (playback) {
            EXPECT_TRUE(m_Pool.DestroyPlaybackObject(playback)) << c.id;
        }
    }
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "Unable to open file 'nothere.ogg'. File not found."), 1);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "Sound Definition 'undefined' not found."), 1);
    // Every object made in the loop was handed back, so the pool must count none.
    EXPECT_EQ(m_Pool.GetPlaybackCount(), 0u);

    // A playback the pool did not make is deleted all the same.
    EXPECT_FALSE(m_Pool.DestroyPlaybackObject(new cl_SingleFilePlaybackObject("a.wav")));
    EXPECT_FALSE(m_Pool.DestroyPlaybackObject(nullptr));
}

TEST_F(SoundPoolTest, SpeechFilesAndListing)
{
    cl_SoundFolder speech("SPEACHDATA");
    WriteSineWav(speech.File("anna_01.wav"), 0.05f);
    speech.Register();
    // No definition has this id; the wav file in the speech folder is enough. The next id is the
    // reverse case: a definition counts although its ui/klick.wav was never written.
    EXPECT_TRUE(m_Pool.HasSpeachSound("anna_01"));
    EXPECT_TRUE(m_Pool.HasSpeachSound("common\\menue_klick_ok"));
    EXPECT_FALSE(m_Pool.HasSpeachSound("anna_02"));

    cl_SpokentextPlaybackObject* line = m_Pool.CreateSpokenttextPlaybackObject("anna");
    line->SetLeafId("anna_01");  // through the singleton's pool, which does not exist here
    m_Pool.UpdateSpokentextPlaybackObject("anna_01", line);
    EXPECT_EQ(line->GetFileId(), "anna_01.wav");
    // With two files in the definition either may be picked, so the test accepts both.
    m_Pool.UpdateSpokentextPlaybackObject("common\\twofiles", line);
    EXPECT_TRUE(line->GetFileId() == "a.wav" || line->GetFileId() == "b/c.wav");
    EXPECT_TRUE(m_Pool.DestroyPlaybackObject(line));

    TiXmlElement things("things");
    m_Pool.AddThings(&things);
    std::vector<std::string> names;
    for (TiXmlElement* t = things.FirstChildElement("thing"); t; t = t->NextSiblingElement("thing")) {
        EXPECT_STREQ(t->Attribute("type"), "sound");
        names.push_back(t->Attribute("name"));
    }
    // A folder's own sounds come first in sorted order, then its subfolders, which is why
    // "common\sub\deep" is last. Of the catalogue's 19 sound elements 15 are listed: the two
    // without a usable id, the one in the nameless node and the second "loop2" add no name.
    const std::vector<std::string> expected = {
        "lostmusic", "music", "rootsound", "a\\b\\x", "common\\endless", "common\\later", "common\\loop0",
        "common\\loop1", "common\\loop2", "common\\menue_klick_ok", "common\\nofiles", "common\\textcount",
        "common\\twofiles", "common\\withparams", "common\\sub\\deep"};
    EXPECT_EQ(names, expected);
    // Passes by returning: a null parent must be tolerated.
    m_Pool.AddThings(nullptr);
}

TEST(SoundPoolLoading, WrongRootMalformedFileAndMerging)
{
    cl_CapturingLogger log;
    cl_SoundPool pool;
    TiXmlDocument wrong;
    // The root has to be "sounds"; a lone "sound" element is refused and leaves nothing behind in
    // the pool.
    wrong.Parse("<sound id=\"x\" src=\"x.wav\"/>");
    EXPECT_FALSE(pool.LoadFromXml(wrong.RootElement()));
    EXPECT_FALSE(pool.LoadFromXml(nullptr));
    EXPECT_FALSE(pool.HasSound("x"));
    EXPECT_FALSE(pool.UnloadByXml(wrong.RootElement()));

    TiXmlDocument broken;
    broken.Parse("<sounds><sound id=\"y\" src=\"y.wav\"></sounds>");
    EXPECT_TRUE(broken.Error());

    // The second load must add to the first, so both ids are found afterwards.
    TiXmlDocument first, second;
    first.Parse("<sounds><sound id=\"one\" src=\"1.wav\"/></sounds>");
    second.Parse("<sounds><node id=\"f\"><sound id=\"two\" src=\"2.wav\"/></node></sounds>");
    EXPECT_TRUE(pool.LoadFromXml(first.RootElement()));
    EXPECT_TRUE(pool.LoadFromXml(second.RootElement()));
    EXPECT_TRUE(pool.HasSound("one"));
    EXPECT_TRUE(pool.HasSound("f\\two"));
    EXPECT_TRUE(pool.UnloadByXml(first.RootElement()));
    EXPECT_TRUE(pool.HasSound("one"));  // definitions stay while the program runs
}

// The demo's catalogue loads and names files the build made.
TEST(SoundPoolLoading, DemoCatalogue)
{
    cl_CapturingLogger log;
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(std::string(RUVO_SOURCE_DIR) + "/data/gamedata/sounds.xml"));
    cl_SoundPool pool;
    ASSERT_TRUE(pool.LoadFromXml(doc.RootElement()));
    // The catalogue is read from the source tree but the sound files from the bundle, so the
    // bundle has to be built before this test can pass.
    const std::string soundDir = std::string(RUVO_BUNDLE_DIR) + "/gamedata/sound/";
    const char* ids[] = {"artefaktthema",          "common\\menue_klick_ok", "effects\\tavern",
                         "effects\\door_open",     "steps\\wood\\left",      "steps\\stone\\left",
                         "spokentexts_hero_hello", "spokentexts_innkeeper_key", "ambience_drip",
                         "credits_music",          "common\\menue_klick_fail", "common\\blaettern\\01"};
    for (const char* id : ids) {
        SoundDefinition definition;
        ASSERT_TRUE(pool.GetSoundDefinition(id, definition)) << id;
        for (const std::string& file : definition.files)
            EXPECT_TRUE(std::filesystem::exists(soundDir + file)) << id << ": " << file;
    }
    SoundDefinition music;
    pool.GetSoundDefinition("artefaktthema", music);
    EXPECT_TRUE(music.streamed);
    EXPECT_TRUE(pool.IsSoundInfinite("effects\\tavern"));
    TiXmlElement things("things");
    pool.AddThings(&things);
    int count = 0;
    for (TiXmlElement* t = things.FirstChildElement(); t; t = t->NextSiblingElement())
        ++count;
    // Every sound of the catalogue is listed, however deep its node.
    int defined = 0;
    // A std::function, because the lambda calls itself and needs a name it can capture by
    // reference.
    std::function<void(TiXmlElement*)> countSounds = [&](TiXmlElement* parent) {
        for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
            defined += e->ValueStr() == "sound";
            countSounds(e);
        }
    };
    countSounds(doc.RootElement());
    // Without a lower bound an empty catalogue would satisfy the comparison below with 0 and 0.
    EXPECT_GT(defined, 20);
    // Equality also requires that each sound has an id of its own: a duplicate or a sound without
    // an id would be counted in the XML but not listed.
    EXPECT_EQ(count, defined);
    EXPECT_EQ(log.CountType(LOGTYPE_ERROR), 0);
}
