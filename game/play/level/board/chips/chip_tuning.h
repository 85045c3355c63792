// What the chips read of the configuration and the current profile, in one place: the
// motion factors, the owned bonus and boost levels, and the upgrade values.
#pragma once

namespace chip_tuning {
float ChipSpeed();
float ChipAcceleration();
float ChipSwapTime();
float LightningTime();
float SandMass();
// Owned level (0-4) of a bonus pair (0 simple, 1 cross, 2 discard) or a boost; 0 without
// a current profile.
int OwnedBonus(int entry);
int OwnedBoost(int entry);
// Further upgrade list `list` at `level`; 0 when either is missing.
float UpgradeValue(int list, int level);
// The list of the bonus pair at its owned level: a bomb's radius or ray length.
float BonusUpgradeValue(int entry);
}  // namespace chip_tuning
