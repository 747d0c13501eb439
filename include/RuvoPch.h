// Precompiled header: the heavy third-party headers nearly every file pulls in.
#pragma once
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <Ogre.h>
#include <OgreOverlaySystem.h>
#include <tinyxml.h>
