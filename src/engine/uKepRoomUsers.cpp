/*
 * Keeps a room's users in three maps that must agree: arrival number to record, id to arrival
 * number, and name to id. The record is stored once, under its arrival number, and lookups by id
 * or name lead there. Add, Remove and SetStatus log what they changed through Note, and a follower
 * that remembers a serial asks ChangesSince for the rest. Assign empties that log, which sends
 * followers back to reading the whole list.
 */
#include "engine/uKepRoomUsers.h"

#include <atomic>
#include <iterator>

namespace kep {

namespace {

// Counting starts at 1, so 0 is never handed out; the atomic step keeps the numbers distinct when
// sets are made on different threads.
uint64_t NewIdentity() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

}  // namespace

TKepRoomUsers::TKepRoomUsers() : FIdentity(NewIdentity()) {}

// The pointer leads into FByArrival and holds only until that record is erased, by Remove, Assign
// or a repeated Add.
const TUserRecord* TKepRoomUsers::Find(int32_t id) const {
    const auto it = FArrivalById.find(id);
    return it == FArrivalById.end() ? nullptr : &FByArrival.at(it->second);
}

const TUserRecord* TKepRoomUsers::FindByName(const std::string& name) const {
    const auto it = FIdByName.find(name);
    return it == FIdByName.end() ? nullptr : Find(it->second);
}

std::optional<uint64_t> TKepRoomUsers::ArrivalOf(int32_t id) const {
    const auto it = FArrivalById.find(id);
    if (it == FArrivalById.end()) return std::nullopt;
    return it->second;
}

std::vector<TUserRecord> TKepRoomUsers::InRoomOrder() const {
    std::vector<TUserRecord> users;
    users.reserve(FByArrival.size());
    for (const auto& [arrival, user] : FByArrival) users.push_back(user);
    return users;
}

std::optional<TUserRecord> TKepRoomUsers::At(std::size_t index) const {
    if (index >= FByArrival.size()) return std::nullopt;
    return std::next(FByArrival.begin(), static_cast<std::ptrdiff_t>(index))->second;
}

// Takes the user out of all three maps without logging it. The callers call Note, so a repeated
// Add shows as one Changed and not as a removal and an arrival.
void TKepRoomUsers::Forget(int32_t id) {
    const auto it = FArrivalById.find(id);
    if (it == FArrivalById.end()) return;
    const auto user = FByArrival.find(it->second);
    // Another user of the same name keeps the name's entry.
    if (const auto named = FIdByName.find(user->second.UserName);
        named != FIdByName.end() && named->second == id)
        FIdByName.erase(named);
    FByArrival.erase(user);
    FArrivalById.erase(it);
}

void TKepRoomUsers::Add(const TUserRecord& user) {
    // Someone listed arriving again is the same user with a new record and a new place.
    const bool listed = FArrivalById.contains(user.UserId);
    if (listed) Forget(user.UserId);
    // Numbers are not reused, so a repeated arrival sorts last: with arrivals 0, 1 and 2, adding
    // the first user again gives it 3.
    const uint64_t arrival = FNextArrival++;
    FByArrival.emplace(arrival, user);
    FArrivalById[user.UserId] = arrival;
    FIdByName[user.UserName] = user.UserId;
    Note(listed ? TKepRoomUsersChange::Changed : TKepRoomUsersChange::Added, user.UserId);
}

bool TKepRoomUsers::Remove(int32_t id) {
    if (!FArrivalById.contains(id)) return false;
    Forget(id);
    Note(TKepRoomUsersChange::Removed, id);
    return true;
}

bool TKepRoomUsers::SetStatus(int32_t id, uint8_t status) {
    const auto it = FArrivalById.find(id);
    if (it == FArrivalById.end()) return false;
    TUserRecord& user = FByArrival.at(it->second);
    // An unchanged status leaves the serial alone, so followers have nothing to apply; the result
    // still tells that the user is here.
    if (user.Status != status) {
        user.Status = status;
        Note(TKepRoomUsersChange::Changed, id);
    }
    return true;
}

void TKepRoomUsers::Assign(const std::vector<TUserRecord>& users) {
    FByArrival.clear();
    FArrivalById.clear();
    FIdByName.clear();
    FChanges.clear();
    for (const TUserRecord& user : users) {
        // A list naming a user twice keeps the later record, at the earlier place.
        if (const auto it = FArrivalById.find(user.UserId); it != FArrivalById.end()) {
            TUserRecord& old = FByArrival.at(it->second);
            // The later record may carry another name, so the old name's entry goes before the
            // record is overwritten.
            if (const auto named = FIdByName.find(old.UserName);
                named != FIdByName.end() && named->second == user.UserId)
                FIdByName.erase(named);
            old = user;
        } else {
            const uint64_t arrival = FNextArrival++;
            FByArrival.emplace(arrival, user);
            FArrivalById[user.UserId] = arrival;
        }
        FIdByName[user.UserName] = user.UserId;
    }
    // The serial moves on although the log is empty. Going from 7 to 8, ChangesSince(7) is false
    // and ChangesSince(8) is true with no changes.
    ++FSerial;
    FKeptFrom = FSerial;
}

void TKepRoomUsers::Note(TKepRoomUsersChange::TKind kind, int32_t userId) {
    FChanges.push_back({++FSerial, kind, userId});
    if (FChanges.size() > kKeptChanges) {
        // The dropped change's serial becomes the new lower bound: when the change with serial 1
        // leaves, a follower at 1 can still catch up, one at 0 cannot.
        FKeptFrom = FChanges.front().Serial;
        FChanges.pop_front();
    }
}

bool TKepRoomUsers::ChangesSince(uint64_t serial, std::vector<TKepRoomUsersChange>& changes) const {
    changes.clear();
    // A serial ahead of FSerial is refused too. With FKeptFrom 10 and serial 12, the loop skips
    // two entries and starts at change 13.
    if (serial < FKeptFrom || serial > FSerial) return false;
    // The kept changes carry consecutive serials from FKeptFrom + 1.
    for (auto it = FChanges.begin() + static_cast<std::ptrdiff_t>(serial - FKeptFrom);
         it != FChanges.end(); ++it)
        changes.push_back(*it);
    return true;
}

}  // namespace kep
