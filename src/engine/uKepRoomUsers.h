#pragma once
// The users of the room the user is in, keyed for lookup by id and by name, in the order
// they arrived, with a short record of what changed so a list that follows them can apply
// the changes one by one instead of reading them all again.
#include "protocol/uKepRecords.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kep {

struct TKepRoomUsersChange {
    enum TKind : uint8_t { Added, Removed, Changed };  // Changed: the record or the arrival
    uint64_t Serial = 0;  // the users' serial after this change
    TKind Kind = Added;
    int32_t UserId = 0;
};

class TKepRoomUsers {
public:
    // How many changes are remembered; a list further behind reads everything again.
    static constexpr std::size_t kKeptChanges = 4096;

    TKepRoomUsers();

    std::size_t Count() const { return FByArrival.size(); }
    const TUserRecord* Find(int32_t id) const;
    const TUserRecord* FindByName(const std::string& name) const;
    // Grows with every arrival: ties in the standings keep this order.
    std::optional<uint64_t> ArrivalOf(int32_t id) const;
    std::vector<TUserRecord> InRoomOrder() const;
    // By position in the room's order: a walk, for the rare caller that counts.
    std::optional<TUserRecord> At(std::size_t index) const;

    // An arrival; a user already here takes the new record and arrives again (a change).
    void Add(const TUserRecord& user);
    bool Remove(int32_t id);
    bool SetStatus(int32_t id, uint8_t status);
    // A whole new list: the record of changes starts over.
    void Assign(const std::vector<TUserRecord>& users);
    void Clear() { Assign({}); }

    // Tells one set of users from another (a new room is a new object), and how far its
    // changes have gone.
    uint64_t Identity() const { return FIdentity; }
    uint64_t Serial() const { return FSerial; }
    // The changes after the given serial, oldest first; false when they are not all kept
    // any more (too many, or a whole new list came).
    bool ChangesSince(uint64_t serial, std::vector<TKepRoomUsersChange>& changes) const;

private:
    void Note(TKepRoomUsersChange::TKind kind, int32_t userId);
    void Forget(int32_t id);

    std::map<uint64_t, TUserRecord> FByArrival;
    std::unordered_map<int32_t, uint64_t> FArrivalById;
    std::unordered_map<std::string, int32_t> FIdByName;
    uint64_t FNextArrival = 0;
    uint64_t FIdentity;
    uint64_t FSerial = 0;
    uint64_t FKeptFrom = 0;  // changes after this serial are all in FChanges
    std::deque<TKepRoomUsersChange> FChanges;
};

}  // namespace kep
