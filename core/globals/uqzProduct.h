#pragma once
// The product constants: fill the identity globals. Runs once when the program starts.
void InitializeProductConstants();
