-- Builds an Ardour session for the headless export check: one mono track holding 5 s of noise
-- (bounced from Ardour's own generator, so the region is a real file the butler reads), with the
-- plug-in given by URI on it, or none.
-- Usage: ardour7-lua ardour_session.lua <session-dir> <name> [lv2-uri]   (see ardour_export_trials.sh)
local dir, name, uri = arg[1], arg[2], arg[3]
assert(dir and name, "usage: ardour_session.lua <session-dir> <name> [lv2-uri]")

local s = create_session(dir, name, 48000)
assert(s, "could not create the session")

local tl = s:new_audio_track(1, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local tr = tl:front()

local gen = ARDOUR.LuaAPI.new_luaproc(s, "ACE Noise")
assert(not gen:isnil(), "no noise generator")
tr:add_processor_by_index(gen, 0, nil, true)
local reg = tr:bounce_range(0, 5 * 48000, ARDOUR.InterThreadInfo(), tr:main_outs(), false, "noise", false)
assert(reg and not reg:isnil(), "bounce failed")
tr:remove_processor(gen, nil, true)
tr:playlist():add_region(reg, Temporal.timepos_t(0), 1, false)

if uri and uri ~= "" then
	local p = ARDOUR.LuaAPI.new_plugin(s, uri, ARDOUR.PluginType.LV2, "")
	assert(not p:isnil(), "plug-in not found: " .. uri)
	assert(tr:add_processor_by_index(p, 0, nil, true), "could not add the plug-in")
end

s:save_state("", false, false, false, false, false)
close_session()

-- ardour7-export renders the session range, which only the editor or a recording sets and Lua
-- cannot make; write it into the saved state (positions in superclock units, 282240000 per second).
local file = dir .. "/" .. name .. ".ardour"
local f = assert(io.open(file, "r"))
local xml = f:read("a")
f:close()
local range = string.format('<Locations>\n    <Location id="990000001" name="session" start="a0" end="a%d" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/>\n  </Locations>', 5 * 282240000)
local patched, n = xml:gsub("<Locations/>", range, 1)
assert(n == 1, "no empty Locations element in " .. file)
f = assert(io.open(file, "w"))
f:write(patched)
f:close()
print("session-ready " .. file)
