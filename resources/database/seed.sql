-- The record database as the first start creates it: the four tables with
-- every column, and the statement texts with their tree.
--
-- Statement tree: row 1 is the root, its children (ParentID 1) are the groups,
-- and each statement row names its group in ParentID. The overall judgement
-- rows (IDs 73 to 76) hang under row 72, outside the tree; their texts end with
-- the code in brackets, which reports cut off at the "(". The other texts hold
-- no "(" and, but for one text the program has always written, no blank
-- (a record row keeps its statements separated by blanks).
--
-- Each statement ends with ';' at the end of its line.

CREATE TABLE ecg_file (
  ecg_file_id INTEGER PRIMARY KEY AUTOINCREMENT,
  ecg_file_path VARCHAR(255),
  patient_name VARCHAR(255),
  patient_age VARCHAR(255),
  patient_gender VARCHAR(255),
  patient_id VARCHAR(255),
  patient_clinic_no VARCHAR(255),
  patient_hospital_no VARCHAR(255),
  patient_item1 VARCHAR(255),
  patient_item2 VARCHAR(255),
  check_date TIMESTAMP,
  ecg_hr INTEGER,
  ecg_p_axis REAL,
  ecg_qrs_axis REAL,
  ecg_t_axis REAL,
  ecg_pr INTEGER,
  ecg_qrs INTEGER,
  ecg_qt INTEGER,
  ecg_qtc INTEGER,
  ecg_rv5_sv1 REAL,
  ecg_result VARCHAR(255),
  ecg_classify VARCHAR(255),
  ecg_para_valid INTEGER,
  ecg_p_valid INTEGER,
  ecg_rv5sv1_valid INTEGER,
  patient_birthday TIMESTAMP,
  ecg_p_width INTEGER,
  r_avl REAL,
  s_v3 REAL,
  minnesota_code VARCHAR(255),
  result_code VARCHAR(255),
  ecg_qrs_name VARCHAR(255),
  ecg_qtc_method TINYINT,
  record_source VARCHAR(255)
);
CREATE TABLE ecg_file_english (
  ecg_file_id INTEGER PRIMARY KEY AUTOINCREMENT,
  ecg_file_path VARCHAR(255),
  patient_name VARCHAR(255),
  patient_age VARCHAR(255),
  patient_gender VARCHAR(255),
  patient_id VARCHAR(255),
  patient_clinic_no VARCHAR(255),
  patient_hospital_no VARCHAR(255),
  patient_item1 VARCHAR(255),
  patient_item2 VARCHAR(255),
  check_date TIMESTAMP,
  ecg_hr INTEGER,
  ecg_p_axis REAL,
  ecg_qrs_axis REAL,
  ecg_t_axis REAL,
  ecg_pr INTEGER,
  ecg_qrs INTEGER,
  ecg_qt INTEGER,
  ecg_qtc INTEGER,
  ecg_rv5_sv1 REAL,
  ecg_result VARCHAR(255),
  ecg_classify VARCHAR(255),
  ecg_para_valid INTEGER,
  ecg_p_valid INTEGER,
  ecg_rv5sv1_valid INTEGER,
  patient_birthday TIMESTAMP,
  ecg_p_width INTEGER,
  r_avl REAL,
  s_v3 REAL,
  minnesota_code VARCHAR(255),
  result_code VARCHAR(255),
  ecg_qrs_name VARCHAR(255),
  ecg_qtc_method TINYINT,
  record_source VARCHAR(255)
);
CREATE INDEX ecg_file_path_index ON ecg_file (ecg_file_path);
CREATE INDEX ecg_file_check_date_index ON ecg_file (check_date);
CREATE INDEX ecg_file_patient_id_index ON ecg_file (patient_id);
CREATE TABLE term_template (
  term_id INTEGER PRIMARY KEY AUTOINCREMENT,
  term_string VARCHAR(255)
);
CREATE TABLE ecg_result_japanese (
  ID INTEGER PRIMARY KEY,
  name VARCHAR(255),
  code INTEGER,
  ParentID INTEGER
);
CREATE INDEX ecg_result_japanese_code_index ON ecg_result_japanese (code);
CREATE INDEX ecg_result_japanese_parent_index ON ecg_result_japanese (ParentID);

INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (1, '心電図所見', 0, 0);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (3, '調律', 0, 1);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (4, '伝導障害', 0, 1);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (5, '心筋梗塞', 0, 1);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (6, 'ＳＴ-Ｔ変化', 0, 1);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (7, '心室肥大', 0, 1);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (8, '心房負荷', 0, 1);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (9, '電気軸', 0, 1);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (10, 'その他', 0, 1);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (11, '洞調律', 1100, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (12, '洞不整脈', 1102, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (13, '著明な洞不整脈', 1103, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (14, '洞頻脈', 1120, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (15, '洞徐脈', 1130, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (16, '異所性心房調律', 1200, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (17, '促進性心房調律', 1220, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (18, '房室接合部調律', 1300, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (19, '促進性房室接合部調律', 1320, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (20, '心房細動', 1210, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (21, '頻脈性心房細動', 12101, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (22, '徐脈性心房細動', 12102, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (23, '心房細動、心室期外収縮を伴う', 12103, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (24, '頻脈性心房細動、心室期外収縮を伴う', 12108, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (25, '徐脈性心房細動、心室期外収縮を伴う', 12109, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (26, '心房粗動', 1250, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (27, '心房粗動、心室期外収縮を伴う', 12503, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (28, '心房粗動の疑い、2:1伝導', 12505, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (29, '上室期外収縮', 1470, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (30, '頻発性上室期外収縮', 1474, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (31, '上室期外収縮二段脈', 1475, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (32, '心室期外収縮', 1570, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (33, '頻発性心室期外収縮', 1574, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (34, '心室期外収縮二段脈', 1575, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (35, '期外収縮', 1970, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (36, '頻発性期外収縮', 1974, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (37, '期外収縮二段脈', 1975, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (38, '調律不明、ＲＲ間隔整', 1901, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (39, '調律不明、ＲＲ間隔不整', 1902, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (40, '第2度房室ブロック、ウェンケバッハ型', 2232, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (41, '第2度房室ブロック、モビッツⅡ型', 2233, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (42, '心房ペーシング', 16006, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (43, '心室ペーシング', 16007, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (44, '房室順次ペーシング', 16008, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (45, 'ペースメーカ調律、型分類不能', 16009, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (46, 'ＰＲ短縮', 2210, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (47, 'ＷＰＷ症候群Ａ型', 2216, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (48, 'ＷＰＷ症候群Ｂ型', 2217, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (49, 'ＷＰＷ症候群、型不定', 2218, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (50, '第1度房室ブロック', 2231, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (51, '心室内伝導遅延', 2320, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (52, '心室内伝導障害', 2330, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (53, '右室内伝導遅延', 2420, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (54, '不完全右脚ブロック', 2440, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (55, '完全右脚ブロック', 2450, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (56, '完全右脚ブロック、右室肥大の可能性', 24501, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (57, '不完全左脚ブロック', 2540, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (58, '完全左脚ブロック', 2550, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (59, '左脚前枝ブロック', 2630, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (60, '左脚後枝ブロック', 2730, 4);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (61, '前壁心筋梗塞の疑い、おそらく急性', 3111, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (62, '前壁心筋梗塞の疑い、おそらく最近', 3112, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (63, '前壁心筋梗塞の疑い、時期不明', 3113, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (64, '前壁心筋梗塞の可能性、おそらく急性', 3121, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (65, '前壁心筋梗塞の可能性、おそらく最近', 3122, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (66, '前壁心筋梗塞の可能性、時期不明', 3123, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (67, '前壁心筋梗塞、おそらく急性', 3131, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (68, '前壁心筋梗塞、おそらく最近', 3132, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (69, '前壁心筋梗塞、時期不明', 3133, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (70, '前壁中隔心筋梗塞の疑い、おそらく急性', 3411, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (71, '前壁中隔心筋梗塞の疑い、おそらく最近', 3412, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (72, '総合判定', 0, 0);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (73, '正常心電図(9110)', 9110, 72);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (74, '正常範囲(9120)', 9120, 72);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (75, '境界域(9130)', 9130, 72);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (76, '異常心電図(9140)', 9140, 72);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (77, '前壁中隔心筋梗塞の疑い、時期不明', 3413, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (78, '前壁中隔心筋梗塞の可能性、おそらく急性', 3421, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (79, '前壁中隔心筋梗塞の可能性、おそらく最近', 3422, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (80, '前壁中隔心筋梗塞の可能性、時期不明', 3423, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (81, '前壁中隔心筋梗塞、おそらく急性', 3431, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (82, '前壁中隔心筋梗塞、おそらく最近', 3432, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (83, '前壁中隔心筋梗塞、時期不明', 3433, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (84, '側壁心筋梗塞の疑い、おそらく急性', 3511, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (85, '側壁心筋梗塞の疑い、おそらく最近', 3512, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (86, '側壁心筋梗塞の疑い、時期不明', 3513, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (87, '側壁心筋梗塞の可能性、おそらく急性', 3521, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (88, '側壁心筋梗塞の可能性、おそらく最近', 3522, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (89, '側壁心筋梗塞の可能性、時期不明', 3523, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (90, '側壁心筋梗塞、おそらく急性', 3531, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (91, '側壁心筋梗塞、おそらく最近', 3532, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (92, '側壁心筋梗塞、時期不明', 3533, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (93, '下壁心筋梗塞の疑い、おそらく急性', 3611, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (94, '下壁心筋梗塞の疑い、おそらく最近', 3612, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (95, '下壁心筋梗塞の疑い、時期不明', 3613, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (96, '下壁心筋梗塞の可能性、おそらく急性', 3621, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (97, '下壁心筋梗塞の可能性、おそらく最近', 3622, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (98, '下壁心筋梗塞の可能性、時期不明', 3623, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (99, '下壁心筋梗塞、おそらく急性', 3631, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (100, '下壁心筋梗塞、おそらく最近', 3632, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (101, '下壁心筋梗塞、時期不明', 3633, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (102, '下壁後壁心筋梗塞の疑い、おそらく急性', 36112, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (103, '下壁後壁心筋梗塞の疑い、おそらく最近', 36122, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (104, '下壁後壁心筋梗塞の疑い、時期不明', 36132, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (105, '下壁後壁心筋梗塞の可能性、おそらく急性', 36212, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (106, '下壁後壁心筋梗塞の可能性、おそらく最近', 36222, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (107, '下壁後壁心筋梗塞の可能性、時期不明', 36232, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (108, '下壁後壁心筋梗塞、おそらく急性', 36312, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (109, '下壁後壁心筋梗塞、おそらく最近', 36322, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (110, '下壁後壁心筋梗塞、時期不明', 36332, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (111, '前壁心筋梗塞の疑い（小児）', 31131, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (112, '前壁中隔心筋梗塞の疑い（小児）', 34131, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (113, '側壁心筋梗塞の疑い（小児）', 35131, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (114, '下壁心筋梗塞の疑い（小児）', 36131, 5);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (115, '急性心膜炎の疑い', 40304, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (116, 'ＳＴ異常、前壁心内膜下損傷の可能性', 4136, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (117, 'ＳＴ異常、前壁心内膜下損傷', 4137, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (118, 'ＳＴ異常、前壁中隔心内膜下損傷の可能性', 4436, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (119, 'ＳＴ異常、前壁中隔心内膜下損傷', 4437, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (120, 'ＳＴ異常、側壁心内膜下損傷の可能性', 4536, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (121, 'ＳＴ異常、側壁心内膜下損傷', 4537, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (122, 'ＳＴ異常、下壁心内膜下損傷の可能性', 4636, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (123, 'ＳＴ異常、下壁心内膜下損傷', 4637, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (124, 'Ｔ波異常、前壁心筋虚血の可能性', 4164, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (125, 'Ｔ波異常、前壁心筋虚血', 4165, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (126, 'Ｔ波異常、側壁心筋虚血の可能性', 4564, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (127, 'Ｔ波異常、側壁心筋虚血', 4565, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (128, 'Ｔ波異常、下壁心筋虚血の可能性', 4664, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (129, 'Ｔ波異常、下壁心筋虚血', 4665, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (130, '平低Ｔ波、ＳＴ低下を伴う', 4048, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (131, '平低Ｔ波', 4068, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (132, '増高Ｔ波', 4050, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (133, '非特異的ＳＴ上昇', 4038, 6);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (134, '右室肥大の可能性', 5120, 7);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (135, '右室肥大', 5130, 7);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (136, '右室肥大、ストレインを伴う', 5134, 7);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (137, '左室高電位', 5211, 7);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (138, '左室肥大の可能性', 5222, 7);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (139, '左室肥大', 5233, 7);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (140, '左室肥大、左房負荷を伴う', 5220, 7);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (141, '左室肥大、ストレインを伴う', 5234, 7);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (142, '右房負荷の可能性', 6120, 8);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (143, '右房負荷', 6130, 8);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (144, '左房負荷の可能性', 6220, 8);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (145, '左房負荷', 6230, 8);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (146, '右軸偏位', 7100, 9);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (147, '軽度右軸偏位', 7102, 9);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (148, '左軸偏位', 7200, 9);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (149, '極端な軸偏位', 7300, 9);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (150, 'Ｓ１-Ｓ２-Ｓ３パターン', 7400, 9);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (151, '四肢電極付け違いの疑い？', 101, 10);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (152, '低電位差', 8100, 10);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (153, '低電位差、四肢誘導', 8101, 10);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (154, '低電位差、胸部誘導', 8102, 10);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (155, '右胸心の疑い', 8200, 10);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (156, 'ＱＴ延長', 8304, 10);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (157, 'ＱＴ短縮', 8305, 10);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (198, '第2度房室ブロック, 2:1房室伝導', 2234, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (199, '第3度房室ブロック', 2235, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (200, '上室期外収縮三段脈', 1476, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (201, '上室期外収縮二連発', 1477, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (202, '発作性上室期外収縮', 1478, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (203, '心室期外収縮三段脈', 1576, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (204, '心室期外収縮二連発', 1577, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (205, '発作性心室期外収縮', 1578, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (206, '期外収縮三段脈', 1976, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (207, '期外収縮二連発', 1977, 3);
INSERT INTO ecg_result_japanese (ID, name, code, ParentID) VALUES (208, '発作性期外収縮', 1978, 3);
