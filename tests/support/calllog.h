// Record of the calls made by the recording stand-ins that tests put into the routine tables,
// with the run flags at the moment of each call, so that a driver can be checked step by step.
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
