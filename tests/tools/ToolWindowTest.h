#pragma once

#include "foundation/logic/Operators.h"
#include "foundation/logic/ProgramState.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

// Base of the personal tools' window tests: the administrator of the installed data is logged in.
class ToolWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        const auto names = operators::operatorNames();
        ASSERT_TRUE(names && !names->isEmpty());
        admin = names->first();
        programState().currentOperatorName = admin;
    }

    QString admin;
};
