#pragma once

#include <string>
#include <vector>

class CatalogueHandle;

// The handles of one program, so that the commands that replace or remove
// catalogue files (restore, clearing) can first close every one and then
// open each again where it stood. A handle joins when it is made with the
// registry and leaves when it is destroyed; a registry destroyed first lets
// go of the handles still in it.
class HandleRegistry final
{
public:
    HandleRegistry() = default;
    ~HandleRegistry();
    HandleRegistry(const HandleRegistry&) = delete;
    HandleRegistry& operator=(const HandleRegistry&) = delete;

    // Closes every handle that has a database open, each remembering which
    // and on what record.
    void closeAll();
    // Opens each handle closed by closeAll() again: on the record it stood
    // on, or the last one when the file now has fewer (before the first or
    // after the last stays so). Then tells its owner (setReopened), whether
    // or not the file could be opened.
    void reopenAll();

private:
    friend class CatalogueHandle;

    struct Member
    {
        CatalogueHandle* handle = nullptr;
        std::string alias; // what closeAll() closed; empty when nothing
        int record = 0;
        bool afterLast = false;
    };

    void add(CatalogueHandle* handle);
    void remove(CatalogueHandle* handle);

    std::vector<Member> m_members;
};
