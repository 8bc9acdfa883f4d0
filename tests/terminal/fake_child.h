// The child seam for unit tests: a scripted child whose output, exit and input are under the
// test's control. Chunks become readable at a chosen FrameCounter value; each read returns at
// most one chunk, so the chunk boundaries a test scripts are the ones the pump sees.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "seams/child.h"

struct FakeChunk {
    uint32_t frame;  // readable once FrameCounter >= frame
    ChildStream stream;
    std::string bytes;
};

struct FakeLaunch {
    std::string line;
    std::string directory;
};

struct FakeChildRecord {
    LaunchResult launchResult = LaunchResult::Started;
    uint32_t exitFrame = UINT32_MAX;  // the child ends once FrameCounter >= exitFrame
    bool floodOutput = false;         // standard output never runs dry (a `yes`)
    char floodByte = 'y';             // what the flood is made of
    bool readsFail = false;           // reads fail although bytes are reported

    std::deque<FakeChunk> chunks;
    std::vector<FakeLaunch> launches;
    std::string input;  // every byte written to the child's standard input
    // What its standard input takes without a wait from now on (the child reads nothing), and
    // whether the child closed it.
    uint32_t inputRoom = UINT32_MAX;
    bool inputClosed = false;
    int inputWrites = 0;
    int treeEnds = 0;
    int pipeCloses = 0;
    uint64_t floodBytesRead = 0;

    // Backend state, as a real one would keep it.
    bool running = false;
    bool pipesOpen = false;
};

extern FakeChildRecord FakeChild;

void ScriptChunk(uint32_t frame, ChildStream stream, std::string bytes);
