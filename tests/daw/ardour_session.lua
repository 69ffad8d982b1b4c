-- One stage of the DAW test, run by ardour7-lua (headless, dummy backend):
--   probe   create an empty session (can Ardour start at all?)
--   create  a session at FERRIK_BPM with Ferrik on a MIDI track, saved, then exported
--   reload  the saved session loaded again and exported
--   preset  the saved session loaded, the factory preset FERRIK_PRESET_URI chosen
--           through Ardour's preset API, exported
-- Each export is FERRIK_BARS bars of the master bus from the session start,
-- as 32-bit float WAV into FERRIK_EXPORT_DIR. Progress goes line by line to
-- FERRIK_LOG (Ardour may crash or hang while it closes a session after an
-- export, losing buffered output; the driver judges by the files).

local env = function (name) return (assert (os.getenv (name), name .. " is not set")) end
local stage, dir, logPath = env ("FERRIK_STAGE"), env ("FERRIK_SESSION_DIR"), env ("FERRIK_LOG")
local uri = "https://ostvind.se/plugins/ferrik"

local log = assert (io.open (logPath, "w"))
local function say (...)
	local parts = {}
	for _, v in ipairs ({...}) do parts[#parts + 1] = tostring (v) end
	log:write (table.concat (parts, "\t"), "\n")
	log:flush ()
end
local function fail (what)
	say ("error", what)
	quit ()
	error (what)
end

if not AudioEngine:set_backend ("None (Dummy)", "", "") then
	fail ("no dummy backend")
end

if stage == "probe" then
	local s = create_session (dir, "probe", 48000)
	if s then say ("ready") end
	quit ()
	return
end

local s
if stage == "create" then
	s = create_session (dir, "ferrik", 48000) or fail ("cannot create the session")
else
	s = load_session (dir, "ferrik") or fail ("cannot load the session")
end
say ("session", s:name (), s:nominal_sample_rate ())

local bpm = tonumber (env ("FERRIK_BPM"))
local bars = tonumber (env ("FERRIK_BARS"))

if stage == "create" then
	local tm = Temporal.TempoMap.fetch_writable ()
	tm:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
	Temporal.TempoMap.update (tm)

	local info
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.unique_id == uri then info = p end
	end
	if not info then fail ("Ferrik is not among the LV2 plug-ins") end
	local tracks = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, info, nil, nil, 1, "Ferrik",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	if tracks:size () ~= 1 then fail ("no MIDI track") end
	local track = tracks:front ()

	-- Ardour connects a new track's outputs from another thread: wait for it,
	-- then connect them to the master bus ourselves, before saving.
	sleep (1)
	local out, master = track:output (), s:master_out ():input ()
	out:disconnect_all (nil)
	for c = 0, 1 do
		out:audio (c):connect (master:audio (c):name ())
		if not out:audio (c):connected_to (master:audio (c):name ()) then
			fail ("output " .. c .. " is not connected to the master bus")
		end
	end
	s:save_state ("", false, false, false, false, false)
	say ("saved")
end

if stage == "preset" then
	local presetUri = env ("FERRIK_PRESET_URI")
	local info
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.unique_id == uri then info = p end
	end
	for pset in info:get_presets (false):iter () do
		say ("menu", pset.uri, pset.label)
	end
	local route = s:route_by_name ("Ferrik") or fail ("no track Ferrik")
	local plugin = route:nth_plugin (0):to_insert ():plugin (0)
	local record = plugin:preset_by_uri (presetUri)
	if not record or not record.valid then fail ("no preset " .. presetUri) end
	if not plugin:load_preset (record) then fail ("the preset did not load") end
	say ("loaded", plugin:last_preset ().uri, plugin:last_preset ().label)
end

local export = s:simple_export ()
export:set_folder (env ("FERRIK_EXPORT_DIR"))
export:set_range (0, math.floor (bars * 4 * 60 / bpm * 48000 + 0.5))
if not export:set_preset (env ("FERRIK_EXPORT_PRESET")) then fail ("no export preset") end
if not export:run_export () then fail ("the export failed") end
say ("exported")
quit ()
