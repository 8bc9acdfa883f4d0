// A graphics program in the console world: started, answered, and fed as the pump reads it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "stream_bytes.h"
#include "console_fixture.h"

inline std::string AsString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A graphics program started and answered, with the frame it has drawn in so far.
inline void StartGraphicsProgram()
{
    AppendPrompt();
    TypeLine("draw");
    ScriptChunk(0, ChildStream::Output, AsString(Cmd(OP_HELLO)));
    RunFrame();
    ASSERT_TRUE(GraphicsMode);
}
