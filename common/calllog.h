// Record of calls to routines that stand in for calculations not built yet, and of the run
// flags at the moment of each call, so that drivers can be checked step by step.
#pragma once

#include <string>
#include <vector>

struct CallRecord {
    std::string name;
    int waterbusy;
    int sedimentbusy;
    int wqbusy;
    int writebusy;
    int readbusy;
    int gridready;
    int abortflag;
};

void calllog_record(const char* name);
std::vector<CallRecord> calllog_snapshot();
void calllog_clear();
