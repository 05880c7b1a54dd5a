// A header of layer high that lies in the folder of layer low.
#pragma once
