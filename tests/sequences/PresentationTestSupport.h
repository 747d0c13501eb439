#pragma once
// The world the speech, text, sound, camera, fade, movie and state actions play in: an OGRE root
// without a render system, the real pools, characters over the demo hero's puppet, the real sound
// system on OpenAL's null device (started on demand), and recording stand-ins for the HUD texts and
// the movie player, which are not part of the engine yet.
#include <memory>
#include <string>
#include <vector>
#include <Ogre.h>
#include <tinyxml.h>
#include "SequenceTestSupport.h"
#include "GUI/IHudTexts.h"
#include "assets/IGameComponentsHub.h"
#include "common/cl_Config.h"
#include "gamecomponents/IMoviePlayer.h"
#include "gamecomponents/sequenceactions/PresentationSeqActions.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/puppet/PuppetTestSupport.h"
#include "sound/SoundTestSupport.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"
#include "sound/SoundPool.h"
#include "support/HeadlessOgre.h"

// Writes every HUD text call: "spoken:<speaker>=<text>", "show:<key>=<text>", "remove:<key>".
class RecordingHud : public IHudTexts {
public:
    RecordingHud() { cl_Seam<IHudTexts>::Install(this); }
    ~RecordingHud() { cl_Seam<IHudTexts>::Uninstall(this); }
    void ShowSpokenText(const std::string& text, const std::string& speakerId) override
    {
        calls.push_back("spoken:" + speakerId + "=" + text);
    }
    void ShowText(const std::string& text, const std::string& key) override
    {
        calls.push_back("show:" + key + "=" + text);
    }
    void RemoveText(const std::string& key) override { calls.push_back("remove:" + key); }
    // The calls so far, joined with ";", and forgotten.
    std::string Take()
    {
        std::string all;
        for (const std::string& call : calls)
            all += (all.empty() ? "" : ";") + call;
        calls.clear();
        return all;
    }
    std::vector<std::string> calls;
};

// Plays until the test says the movie ended; writes "play:<name>" and "stop".
class RecordingMoviePlayer : public IMoviePlayer {
public:
    RecordingMoviePlayer() { cl_Seam<IMoviePlayer>::Install(this); }
    ~RecordingMoviePlayer() { cl_Seam<IMoviePlayer>::Uninstall(this); }
    void PlayMovie(const std::string& name) override
    {
        calls += "play:" + name + ";";
        playing = true;
    }
    bool isPlaying() const override { return playing; }
    void StopMovie() override
    {
        calls += "stop;";
        playing = false;
    }
    std::string calls;
    bool playing = false;
};

class AvatarHub : public IGameComponentsHub {
public:
    AvatarHub() { cl_Seam<IGameComponentsHub>::Install(this); }
    ~AvatarHub() { cl_Seam<IGameComponentsHub>::Uninstall(this); }
    cl_Character* GetAvatar() const override { return avatar; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    cl_Character* avatar = nullptr;
};

// The recording host, with the character manager's characters.
class CharacterHost : public RecordingHost {
public:
    cl_Character* GetCharacter(const std::string& id) override
    {
        cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
        return characters ? characters->GetCharacter(id) : nullptr;
    }
};

// The hero puppet's files in the group "PuppetTest" of a root of its own.
class HeroOgre {
public:
    HeroOgre()
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
        for (const char* folder : {"meshes", "materials", "puppets"})
            groups.addResourceLocation(common + folder, "FileSystem", "PuppetTest");
        groups.initialiseResourceGroup("PuppetTest");
    }
    ~HeroOgre()
    {
        Ogre::MeshManager::getSingleton().removeAll();
        Ogre::SkeletonManager::getSingleton().removeAll();
    }
    Ogre::Root& Root() { return ogre.Root(); }

private:
    cl_HeadlessOgre ogre;
};

// Pools with spoken texts, texts and an item; the characters "hero" (the avatar, with face and
// focus controls) and "keeper"; the recording HUD, movie player and host. Sound starts on demand.
class PresentationWorld {
public:
    PresentationWorld()
    {
        pools.WriteChapter("characters/hero.xml", R"(<asset id="hero"/>)");
        pools.WriteChapter("characters/keeper.xml", R"(<asset id="keeper"/>)");
        pools.WriteChapter("items.xml", R"(<assetpool><asset id="lamp"/></assetpool>)");
        pools.WriteChapter("spokentexts.xml", R"(<assetpool>
  <asset id="ten" speakerref="hero"><content>0123456789</content></asset>
  <asset id="forty" speakerref="hero"><content>0123456789012345678901234567890123456789</content></asset>
  <asset id="voiced" speakerref="hero"><content>Hello there</content></asset>
  <asset id="keeperline" speakerref="keeper"><content>Who goes there?</content></asset>
  <asset id="ghostline" speakerref="ghost"><content>Boo</content></asset>
</assetpool>)");
        pools.WriteChapter("texts.xml", R"(<assetpool>
  <asset id="sign"><content>0123456789</content></asset>
  <asset id="letter"><content>0123456789012345678901234567890123456789</content></asset>
</assetpool>)");
        pools.LoadChapter();
        pools.StartGame(R"(<gamestate><currentcharacter characterid="hero"/></gamestate>)");
        scene = ogre.Root().createSceneManager();
        characters = std::make_unique<cl_CharacterManager>();
        characters->Init(scene);
        Define("hero");
        Define("keeper");
        hero = characters->LoadCharacter("hero");
        keeper = characters->LoadCharacter("keeper");
        hub.avatar = hero;
        RegisterPresentationSeqActions();
    }
    ~PresentationWorld()
    {
        UnregisterPresentationSeqActions();
        sequences.clear();
        hub.avatar = nullptr;
        characters.reset();
        ogre.Root().destroySceneManager(scene);
        sound.reset();
        config.reset();
    }

    // The sound system with a catalogue: "voiced" (the spoken text's voice, 0.3 s), "blip" (0.1 s),
    // "ambience" (endless).
    void StartSound()
    {
        soundtest::WriteSineWav(soundFolder.Path() + "voice.wav", 0.3f);
        soundtest::WriteSineWav(soundFolder.Path() + "blip.wav", 0.1f);
        soundtest::WriteSineWav(soundFolder.Path() + "loop.wav", 0.5f);
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(soundFolder.Path(), "FileSystem", "GAMEDATA");
        config = std::make_unique<cl_Config>(configFolder.Path(), configFolder.Path(), configFolder.Path());
        sound = std::make_unique<cl_Sound>();
        sound->Init(cl_Sound::SOUNDCLOCK_GAME);
        ASSERT_TRUE(sound->IsOnGameClock());
        TiXmlDocument doc;
        doc.Parse(R"(<sounds>
  <sound id="voiced" src="voice.wav"/>
  <sound id="blip" src="blip.wav"/>
  <sound id="ambience" src="loop.wav" loopcount="true"/>
</sounds>)");
        ASSERT_TRUE(sound->GetSoundPool()->LoadFromXml(doc.RootElement()));
    }
    cl_SoundMixer* Mixer() { return sound ? sound->GetSoundMixer() : nullptr; }
    // Lets the sound play for up to that much game time until done() holds; false when it never did.
    bool PlayUntil(const std::function<bool()>& done, float seconds = 5.0f)
    {
        for (int i = 0; i < static_cast<int>(seconds * 100) && !done(); ++i)
            sound->Update(0.01f);
        return done();
    }

    // A sequence read from the inner XML of its "asset" element; its actions report to `trace`.
    cl_SequenceAsset* Read(const std::string& inner, const std::string& id = "seq")
    {
        TiXmlDocument document;
        ParseXml(document, "<asset id=\"" + id + "\">" + inner + "</asset>", "test sequence");
        sequences.emplace_back(static_cast<cl_SequenceAsset*>(sequencePool.CreateAsset(document.RootElement())));
        trace.Attach(sequences.back().get());
        return sequences.back().get();
    }
    // Reads and starts a sequence of the one action given.
    cl_SequenceAsset* Play(const std::string& action, const std::string& id = "seq")
    {
        cl_SequenceAsset* sequence = Read(action, id);
        sequence->Start();
        return sequence;
    }
    std::string Trace() const { return trace.All(); }

    void Define(const std::string& id)
    {
        cl_HeroDocument doc;
        TiXmlPrinter printer;
        printer.SetIndent("");
        if (doc.Element())
            doc.Element()->Accept(&printer);
        const std::string text = "<character assetref=\"" + id + "\">" + printer.Str() +
                                 R"(<controls><facectrl name="face"/><focusctrl name="focus"/></controls></character>)";
        TiXmlDocument definition;
        ParseXml(definition, text, "definition");
        characters->LoadFromXml(definition.RootElement(), "chapter", false);
    }

    HeroOgre ogre;
    PoolsWorld pools;
    TempFolder configFolder;
    TempFolder soundFolder;
    std::unique_ptr<cl_Config> config;
    std::unique_ptr<cl_Sound> sound;
    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<cl_CharacterManager> characters;
    cl_Character* hero = nullptr;
    cl_Character* keeper = nullptr;
    RecordingHud hud;
    RecordingMoviePlayer movies;
    AvatarHub hub;
    CharacterHost host;
    cl_SequencePool sequencePool;
    TraceListener trace;
    std::vector<std::unique_ptr<cl_SequenceAsset>> sequences;
};
